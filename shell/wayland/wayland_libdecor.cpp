// A window whose frame libdecor draws, for compositors that draw none (GNOME).
#include <libdecor.h>

#include <cstdio>
#include <memory>
#include <string>

#include "shell/wayland/wayland_client.h"
#include "shell/wayland/wayland_role.h"

namespace bw::wayland {
namespace {

// Not const, since libdecor_new takes a plain pointer, and static, since the context goes on using
// it. An error is only printed; nothing here ends the window or the program.
libdecor_interface kContextInterface = {
    .error = [](libdecor*, libdecor_error, const char* message) {
        std::fprintf(stderr, "brinewhistle: libdecor: %s\n", message ? message : "error");
    },
    .reserved0 = nullptr, .reserved1 = nullptr, .reserved2 = nullptr, .reserved3 = nullptr, .reserved4 = nullptr,
    .reserved5 = nullptr, .reserved6 = nullptr, .reserved7 = nullptr, .reserved8 = nullptr, .reserved9 = nullptr,
};

// Owns one reference each to the libdecor context and the frame; the wl_surface and the events are
// borrowed and must outlive it.
class LibdecorRole : public SurfaceRole {
public:
    LibdecorRole(libdecor* context, wl_surface* surface, int32_t width, int32_t height, RoleEvents& events)
        : context_(context), surface_(surface), width_(width), height_(height), events_(events) {
        // The frame gets this object's address as its user data, so the role must not move. The id
        // and title are set before the map, so the window has them when it first appears.
        frame_ = libdecor_decorate(context_, surface, &kFrameInterface, this);
        libdecor_frame_set_app_id(frame_, kAppId);
        libdecor_frame_set_title(frame_, kAppId);
        libdecor_frame_map(frame_);
    }
    ~LibdecorRole() override {
        // The frame goes first, as it belongs to the context.
        if (frame_) libdecor_frame_unref(frame_);
        libdecor_unref(context_);
    }
    // A timeout of 0 handles what is there and returns, so the event loop is never held up here.
    void dispatch() override { libdecor_dispatch(context_, 0); }

private:
    static libdecor_frame_interface kFrameInterface;

    libdecor* context_;
    libdecor_frame* frame_ = nullptr;
    wl_surface* surface_;
    // The last known content size: at first the one asked for, then that of each configure with
    // both sides above 0.
    int32_t width_;
    int32_t height_;
    RoleEvents& events_;
};

// Shared by all frames; the user data tells which role is meant. The commit callback is libdecor
// asking for a commit of our surface, so that changes to the decorations take effect.
libdecor_frame_interface LibdecorRole::kFrameInterface = {
    .configure =
        [](libdecor_frame* frame, libdecor_configuration* configuration, void* data) {
            auto* role = static_cast<LibdecorRole*>(data);
            int width = 0, height = 0;
            // No size: the compositor leaves it to us, so the last one stays.
            if (libdecor_configuration_get_content_size(configuration, frame, &width, &height) && width > 0 &&
                height > 0) {
                role->width_ = width;
                role->height_ = height;
            }
            libdecor_state* state = libdecor_state_new(role->width_, role->height_);
            // This commit acknowledges the configure, so it must come before configured(), which
            // promises a size already acknowledged. A window begun at 800 by 500 whose first
            // configure names no size commits and reports 800 by 500.
            libdecor_frame_commit(frame, state, configuration);
            libdecor_state_free(state);
            role->events_.configured(role->width_, role->height_);
        },
    .close = [](libdecor_frame*, void* data) { static_cast<LibdecorRole*>(data)->events_.compositorClosed(); },
    .commit = [](libdecor_frame*, void* data) { wl_surface_commit(static_cast<LibdecorRole*>(data)->surface_); },
    .dismiss_popup = [](libdecor_frame*, const char*, void*) {},
    .reserved0 = nullptr, .reserved1 = nullptr, .reserved2 = nullptr, .reserved3 = nullptr,
    .reserved4 = nullptr, .reserved5 = nullptr, .reserved6 = nullptr, .reserved7 = nullptr,
    .reserved8 = nullptr, .reserved9 = nullptr,
};

}  // namespace

std::unique_ptr<SurfaceRole> makeLibdecorWindow(Client& client, wl_surface* surface, int32_t width, int32_t height,
                                                RoleEvents& events, std::string& error) {
    libdecor* context = libdecor_new(client.display(), &kContextInterface);
    // Without a context there is nothing to release; the caller gets null and the reason in error.
    if (!context) {
        error = "brinewhistle: libdecor cannot decorate a window on this compositor";
        return nullptr;
    }
    return std::make_unique<LibdecorRole>(context, surface, width, height, events);
}

}  // namespace bw::wayland
