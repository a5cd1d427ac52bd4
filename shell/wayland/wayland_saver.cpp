#include "shell/wayland/wayland_saver.h"

#include <poll.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "display/raster/raster_font.h"
#include "engine/random.h"
#include "shell/common/saver_start.h"
#include "shell/posix/event_loop.h"
#include "shell/posix/font.h"
#include "shell/posix/signal_flags.h"
#include "shell/wayland/wayland_client.h"
#include "shell/wayland/wayland_layer.h"
#include "shell/wayland/wayland_surface.h"

namespace bw::wayland {
namespace {

constexpr int32_t kDefaultWindowWidth = 1024;
constexpr int32_t kDefaultWindowHeight = 640;
// evdev codes, for a keyboard whose keymap could not be read.
constexpr uint32_t kEvdevEscape = 1;
constexpr uint32_t kEvdevQ = 16;

enum class Mode { FullScreen, Wallpaper, Window };

// Whole milliseconds until a deadline, rounded up.
int millisecondsUntil(double deadlineMs) {
    const double left = std::ceil(deadlineMs - posix::monotonicMs());
    return left <= 0 ? 0 : static_cast<int>(std::min(left, 60'000.0));
}

class Surfaces;

// The saver's exit rules over seat input.
class SaverSink : public InputSink {
public:
    SaverSink(const Surfaces& surfaces, bool onlyEscape) : surfaces_(surfaces), rules_(onlyEscape) {}
    void pointerAt(wl_surface* surface, double x, double y) override;
    void buttonPressed(uint32_t button) override { ended_ = ended_ || rules_.buttonPressed(button); }
    void keyPressed(uint32_t keysym, uint32_t keycode) override {
        const bool escape = keysym == XKB_KEY_Escape || (keysym == 0 && keycode == kEvdevEscape);
        ended_ = ended_ || rules_.keyPressed(escape);
    }
    bool ended() const { return ended_; }

private:
    const Surfaces& surfaces_;
    SaverInput rules_;
    bool ended_ = false;
};

// A window's own keys: Escape or q close it, as the X11 window does.
class WindowSink : public InputSink {
public:
    void pointerAt(wl_surface*, double, double) override {}
    void buttonPressed(uint32_t) override {}
    void keyPressed(uint32_t keysym, uint32_t keycode) override {
        if (keysym == XKB_KEY_Escape || keysym == XKB_KEY_q || keysym == XKB_KEY_Q ||
            (keysym == 0 && (keycode == kEvdevEscape || keycode == kEvdevQ))) {
            ended_ = true;
        }
    }
    bool ended() const { return ended_; }

private:
    bool ended_ = false;
};

class Surfaces {
public:
    // seed: each surface's aquarium draws from this seed when there is one.
    Surfaces(Client& client, RasterFont& font, const StartOptions& start, int32_t dpi, Mode mode,
             std::optional<uint64_t> seed)
        : client_(client), font_(font), start_(start), dpi_(dpi), mode_(mode), seed_(seed) {}
    ~Surfaces() {
        for (const auto& remake : remakes_) wl_callback_destroy(remake->callback);
    }
    Surfaces(const Surfaces&) = delete;
    Surfaces& operator=(const Surfaces&) = delete;

    // A surface for this output, or for the window when output is null. An output whose
    // surface cannot be made is left bare.
    bool add(Output* output, LogicalSize windowSize, std::string& error) {
        auto made = std::make_unique<OutputSurface>(client_, font_, start_, dpi_, output, windowSize, budget_,
                                                    seed_ ? seededRandomSource(*seed_) : secureRandomSource());
        std::unique_ptr<SurfaceRole> role;
        wl_output* where = output ? output->output : nullptr;
        switch (mode_) {
            case Mode::FullScreen:
                role = makeLayerRole(client_, made->surface(), where, LayerKind::Overlay, *made);
                if (!role) role = makeFullScreenToplevel(client_, made->surface(), where, *made);
                if (!role) error = "brinewhistle: the Wayland compositor offers neither layer-shell nor xdg_wm_base";
                break;
            case Mode::Wallpaper:
                made->passInputThrough();
                role = makeLayerRole(client_, made->surface(), where, LayerKind::Background, *made);
                break;
            case Mode::Window:
                role = makeWindow(client_, made->surface(), windowSize.width, windowSize.height, *made, error);
                break;
        }
        if (!role) {
            if (output) refused_.push_back(output);
            return false;
        }
        made->setRole(std::move(role));
        made->commitRole();
        list_.push_back(std::move(made));
        return true;
    }

    // The output went: its surface, and anything waiting to be made for it, go too.
    void removeFor(const Output& output) {
        std::erase_if(list_, [&output](const std::unique_ptr<OutputSurface>& s) { return s->output() == &output; });
        std::erase(refused_, &output);
        closesInARow_.erase(&output);
        std::erase_if(remakes_, [&output](const std::unique_ptr<Remake>& remake) {
            if (remake->output != &output) return false;
            wl_callback_destroy(remake->callback);
            return true;
        });
    }

    // Deals with the surfaces that closed: one with no usable size leaves its output bare;
    // one the compositor took away is made again while its output lasts (a layer surface
    // may be closed at any time). True when the user closed one (the window, or a
    // full-screen toplevel), which ends the program.
    bool dropClosed() {
        bool userClosed = false;
        for (auto it = list_.begin(); it != list_.end();) {
            if (!(*it)->closed()) {
                ++it;
                continue;
            }
            userClosed = userClosed || (*it)->closedByUser();
            Output* output = (*it)->output();
            const bool unusable = (*it)->unusable();
            const bool configured = (*it)->wasConfigured();
            it = list_.erase(it);
            if (!output || userClosed) continue;
            if (unusable) {
                refused_.push_back(output);
                continue;
            }
            // A compositor that closes every new surface before it gets a size will not
            // show one: after a few such, the output stays bare.
            int& closes = closesInARow_[output];
            closes = configured ? 1 : closes + 1;
            if (closes > kMostClosesInARow) {
                std::fprintf(stderr, "brinewhistle: the compositor keeps closing the surface on output %s; nothing is "
                                     "drawn there\n", output->name.c_str());
                refused_.push_back(output);
                continue;
            }
            remakeAfterRoundTrip(output);
        }
        return userClosed;
    }

    // Nothing is shown and nothing will be: the window is gone, or every output there is
    // has been described and refused. With no output at all it waits for one.
    bool nothingCanShow() const {
        if (!list_.empty() || !remakes_.empty()) return false;
        if (mode_ == Mode::Window) return true;
        const auto& outputs = client_.outputs();
        return !outputs.empty() && std::all_of(outputs.begin(), outputs.end(), [this](const std::unique_ptr<Output>& o) {
                   return o->described && std::find(refused_.begin(), refused_.end(), o.get()) != refused_.end();
               });
    }

    const std::vector<std::unique_ptr<OutputSurface>>& list() const { return list_; }

private:
    static constexpr int kMostClosesInARow = 3;
    struct Remake {
        Surfaces* owner;
        Output* output;
        wl_callback* callback;
    };
    static const wl_callback_listener kRemakeListener;

    // The close may come before the news that its output went: a round trip later that
    // news is in, and an output still there gets its surface again.
    void remakeAfterRoundTrip(Output* output) {
        auto remake = std::make_unique<Remake>(Remake{this, output, wl_display_sync(client_.display())});
        wl_callback_add_listener(remake->callback, &kRemakeListener, remake.get());
        remakes_.push_back(std::move(remake));
    }
    void remakeDone(Remake* done) {
        Output* output = done->output;
        wl_callback_destroy(done->callback);
        std::erase_if(remakes_, [done](const std::unique_ptr<Remake>& remake) { return remake.get() == done; });
        std::string error;
        if (!add(output, {}, error)) std::fprintf(stderr, "%s\n", error.c_str());
    }

    Client& client_;
    RasterFont& font_;
    StartOptions start_;
    int32_t dpi_;
    Mode mode_;
    std::optional<uint64_t> seed_;
    BufferBudget budget_;
    std::vector<std::unique_ptr<OutputSurface>> list_;
    std::vector<const Output*> refused_;
    std::vector<std::unique_ptr<Remake>> remakes_;
    std::map<const Output*, int> closesInARow_;
};

const wl_callback_listener Surfaces::kRemakeListener = {
    .done = [](void* data, wl_callback*, uint32_t) {
        auto* remake = static_cast<Remake*>(data);
        remake->owner->remakeDone(remake);
    },
};

void SaverSink::pointerAt(wl_surface* surface, double x, double y) {
    for (const auto& known : surfaces_.list()) {
        if (known->surface() != surface) continue;
        const common::ScreenPoint origin = known->origin();
        const common::ScreenPoint where{static_cast<int32_t>(std::floor(x)) + origin.x,
                                        static_cast<int32_t>(std::floor(y)) + origin.y};
        ended_ = ended_ || rules_.pointerAt(where);
        return;
    }
}

// The compositor's connection in the one event loop. While aquariums tick, the loop wakes
// only for their ticks (and signals), and what the compositor sent meanwhile is read and
// dispatched then: one wake-up a tick, input taken within a tick. Otherwise (every surface
// out of sight or waiting for its size, or a window under the pointer, whose frame must
// answer at once) it also wakes for whatever the compositor sends. In libwayland's
// prepare-read protocol.
class Connection {
public:
    Connection(Client& client, posix::EventLoop& loop) : display_(client.display()), loop_(loop) {
        watch_ = loop.watch(wl_display_get_fd(display_), POLLIN, [this](short revents) {
            if (revents & (POLLIN | POLLERR | POLLHUP)) {
                reading_ = false;
                if (wl_display_read_events(display_) < 0) broken_ = true;
            }
        });
    }

    // Waits up to timeoutMs (-1: until something comes) or a signal, and while
    // watchSocket also until the compositor sends something; then reads and dispatches
    // all it sent. False when the connection broke.
    bool pump(int timeoutMs, bool watchSocket) {
        if (!prepareRead()) return false;
        // Without POLLIN poll still says when the connection breaks.
        short events = watchSocket ? POLLIN : 0;
        if (wl_display_flush(display_) < 0) {
            if (errno != EAGAIN) {
                wl_display_cancel_read(display_);
                return false;
            }
            // The socket is full: wait until it takes more, too.
            events |= POLLOUT;
        }
        loop_.setEvents(watch_, events);
        reading_ = true;
        broken_ = false;
        loop_.wait(timeoutMs);
        // Reading takes what came without waiting for more.
        if (reading_ && wl_display_read_events(display_) < 0) broken_ = true;
        reading_ = false;
        if (broken_ || wl_display_dispatch_pending(display_) < 0) return false;
        // What did not fit libwayland's buffer at once.
        for (int more = 0; more < kMostReads && readable(); ++more) {
            if (!prepareRead() || wl_display_read_events(display_) < 0 || wl_display_dispatch_pending(display_) < 0) {
                return false;
            }
        }
        return true;
    }

private:
    static constexpr int kMostReads = 16;

    bool prepareRead() {
        while (wl_display_prepare_read(display_) != 0) {
            if (wl_display_dispatch_pending(display_) < 0) return false;
        }
        return true;
    }
    bool readable() const {
        pollfd fd{wl_display_get_fd(display_), POLLIN, 0};
        return ::poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN);
    }

    wl_display* display_;
    posix::EventLoop& loop_;
    size_t watch_ = 0;
    bool reading_ = false;
    bool broken_ = false;
};

int run(Client& client, const WaylandConfig& config, Mode mode) {
    if (mode == Mode::Wallpaper && !client.layerShell()) {
        std::fprintf(stderr, layerShellBuilt()
                                 ? "brinewhistle: this Wayland compositor has no layer-shell, so no wallpaper layer "
                                   "(--wallpaper needs zwlr_layer_shell_v1)\n"
                                 : "brinewhistle: this build has no layer-shell support, so --wallpaper cannot run on "
                                   "Wayland\n");
        return 1;
    }
    const std::unique_ptr<RasterFont> font = posix::openFont(config.font);
    if (!font) return 2;

    posix::SignalScope signals;
    posix::EventLoop loop(signals);
    Connection connection(client, loop);
    const int32_t dpi = config.dpi.value_or(TextRenderer::kBaseDpi);
    Surfaces surfaces(client, *font, common::saverStart(config.settings), dpi, mode, config.seed);
    std::string error;
    if (mode == Mode::Window) {
        const LogicalSize size{config.width.value_or(kDefaultWindowWidth), config.height.value_or(kDefaultWindowHeight)};
        if (!surfaces.add(nullptr, size, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    } else {
        // With no output yet (a laptop's lid closed), it waits for one.
        for (const auto& output : client.outputs()) {
            if (output->described && !surfaces.add(output.get(), {}, error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 1;
            }
        }
        // Outputs plugged in later get a surface of their own; those unplugged free theirs.
        client.onOutputReady = [&surfaces, &error](Output& output) {
            if (!surfaces.add(&output, {}, error)) std::fprintf(stderr, "%s\n", error.c_str());
        };
        client.onOutputGone = [&surfaces](Output& output) { surfaces.removeFor(output); };
    }
    SaverSink saverInput(surfaces, config.settings.exitOnlyOnESC != 0);
    WindowSink windowInput;
    switch (mode) {
        case Mode::FullScreen: client.setInput(&saverInput, true); break;
        case Mode::Window: client.setInput(&windowInput, false); break;
        case Mode::Wallpaper: client.setInput(nullptr, false); break;
    }
    const posix::EventLoop::StopHooks stops{
        .continued = [&surfaces] {
            for (const auto& surface : surfaces.list()) surface->resume();
        },
    };

    int status = 0;
    while (!posix::SignalScope::quitRequested()) {
        loop.followStops(stops);
        if (saverInput.ended() || windowInput.ended()) break;
        for (const auto& surface : surfaces.list()) surface->role()->dispatch();
        if (surfaces.dropClosed()) break;
        for (const auto& surface : surfaces.list()) surface->followBudget();
        if (surfaces.nothingCanShow()) {
            std::fprintf(stderr, "brinewhistle: no output can show the aquarium\n");
            status = 1;
            break;
        }

        const double now = posix::monotonicMs();
        int timeout = -1;
        bool failed = false;
        for (const auto& surface : surfaces.list()) {
            if (!surface->ready()) continue;
            if (surface->nextTick() <= now && !surface->tick(now, error)) {
                failed = true;
                break;
            }
            if (surface->ready()) {
                const int wait = millisecondsUntil(surface->nextTick());
                timeout = timeout < 0 ? wait : std::min(timeout, wait);
            }
        }
        if (failed) {
            std::fprintf(stderr, "%s\n", error.c_str());
            status = 1;
            break;
        }
        const bool windowInUse = mode == Mode::Window && client.pointerOverUs();
        if (!connection.pump(timeout, timeout < 0 || windowInUse)) {
            error = client.connectionError();
            std::fprintf(stderr, "%s\n", error.empty() ? "brinewhistle: lost the connection to the Wayland compositor"
                                                       : error.c_str());
            status = 1;
            break;
        }
    }
    client.setInput(nullptr, false);
    client.onOutputReady = nullptr;
    client.onOutputGone = nullptr;
    return status;
}

}  // namespace

std::shared_ptr<Client> connect(std::string& error) { return Client::connect(error); }

int runFullScreen(Client& client, const WaylandConfig& config) { return run(client, config, Mode::FullScreen); }

int runWallpaper(Client& client, const WaylandConfig& config) { return run(client, config, Mode::Wallpaper); }

int runWindow(Client& client, const WaylandConfig& config) { return run(client, config, Mode::Window); }

}  // namespace bw::wayland
