/*
 * Opens a Wayland connection, binds the globals it needs and turns the events of outputs and seat
 * into state on Client and Output and calls on the InputSink. connect makes two round trips:
 * bindGlobal runs in the first and attaches the listeners, whose first events come by the second.
 * After that the same listeners run whenever the connection is dispatched, so outputs, pointer and
 * keyboard may come and go at any time. A key goes from the keyboard listener through the keymap
 * state that setKeymap installs and on to the sink; the pointer's path starts at pointerEntered,
 * which remembers the surface later motions belong to.
 */
#include "shell/wayland/wayland_client.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/common/ini_settings.h"
#include "shell/common/whole_number.h"
#include "shell/wayland/wayland_cursor_shape.h"
#include "shell/wayland/wayland_idle.h"
#include "shell/wayland/wayland_layer.h"
#include "shell/wayland/wayland_session_lock.h"

namespace bw::wayland {
namespace {

// The versions whose events the listeners below handle; a newer compositor speaks these.
#ifdef WL_SURFACE_PREFERRED_BUFFER_SCALE_SINCE_VERSION
constexpr uint32_t kCompositorVersion = 6;  // surfaces told their preferred scale
#else
constexpr uint32_t kCompositorVersion = 4;  // damage_buffer
#endif
constexpr uint32_t kOutputVersion = 4;      // name
constexpr uint32_t kSeatVersion = 5;
constexpr uint32_t kWmBaseVersion = 2;
constexpr uint32_t kXdgOutputVersion = 3;  // its state comes with wl_output.done

// The tag of our own surfaces (see Client::markOwnSurface).
const char* const kOwnSurfaceTag = "brinewhistle";

// Binding above the offered version is a protocol error, and binding above the handled one would
// bring events these listeners have no entry for. Offered 9 and handled 4 gives 4; offered 3 and
// handled 4 gives 3.
uint32_t bounded(uint32_t offered, uint32_t handled) { return std::min(offered, handled); }

// These casts are unchecked and rely on what was passed to add_listener: the output and xdg-output
// listeners are registered with an Output, the others with the Client.
Client* self(void* data) { return static_cast<Client*>(data); }
Output* asOutput(void* data) { return static_cast<Output*>(data); }

// Whether the descriptor WAYLAND_SOCKET names is an open socket. libwayland takes and
// closes whatever it names: standard error, say, and with it the line on what went wrong.
bool namesOpenSocket(const char* value) {
    int fd = -1;
    struct stat file {};
    // fstat fails on a descriptor that is not open, and S_ISSOCK turns away files and terminals: a
    // value of 2 with standard error on a terminal gives false.
    return common::parseWhole(value, fd) && fd >= 0 && fstat(fd, &file) == 0 && S_ISSOCK(file.st_mode);
}

// Released rather than only destroyed where the bound version can say so, so the
// compositor frees its side as well: a saver outlives many outputs and seats.
void release(wl_output* output) {
    // A release request sent to an object bound below the version that introduced it would be a
    // protocol error and end the connection; plain destroy then frees the client's side alone.
    if (wl_output_get_version(output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) wl_output_release(output);
    else wl_output_destroy(output);
}
void release(wl_seat* seat) {
    if (wl_seat_get_version(seat) >= WL_SEAT_RELEASE_SINCE_VERSION) wl_seat_release(seat);
    else wl_seat_destroy(seat);
}
void release(wl_keyboard* keyboard) {
    if (wl_keyboard_get_version(keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION) wl_keyboard_release(keyboard);
    else wl_keyboard_destroy(keyboard);
}
void release(wl_pointer* pointer) {
    if (wl_pointer_get_version(pointer) >= WL_POINTER_RELEASE_SINCE_VERSION) wl_pointer_release(pointer);
    else wl_pointer_destroy(pointer);
}

}  // namespace

// Stays attached for the life of the connection, so a monitor plugged in later takes the same way
// through bindGlobal as those listed at the start.
const wl_registry_listener Client::kRegistryListener = {
    .global = [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
        self(data)->bindGlobal(registry, name, interface, version);
    },
    .global_remove = [](void* data, wl_registry*, uint32_t name) { self(data)->removeGlobal(name); },
};

const wl_output_listener Client::kOutputListener = {
    .geometry = [](void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*, const char*,
                   int32_t) {
        Output* output = asOutput(data);
        output->geometryPosition = ScreenPoint{x, y};
        // This position and xdg-output's may arrive in either order, and the second may not come
        // at all. Both handlers therefore store their own and work out the origin again from the
        // pair.
        const ScreenPoint origin = outputOrigin(output->logicalPosition, output->geometryPosition);
        output->x = origin.x;
        output->y = origin.y;
    },
    .mode = [](void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
        // A compositor may also list modes the output is not using; those must not overwrite the
        // size in use.
        if (flags & WL_OUTPUT_MODE_CURRENT) {
            asOutput(data)->modeWidth = width;
            asOutput(data)->modeHeight = height;
        }
    },
    .done =
        [](void* data, wl_output*) {
            Output* output = asOutput(data);
            // done also closes every later batch of changes. The flag keeps the callback to the
            // first one; later values still land in the Output, but nobody is called for them.
            if (output->described) return;
            output->described = true;
            // Outputs described during connect make no call, since the caller has no Client yet on
            // which to set onOutputReady. They are marked described all the same, so they must be
            // picked up from outputs().
            if (output->owner->onOutputReady) output->owner->onOutputReady(*output);
        },
    .scale = [](void* data, wl_output*, int32_t factor) { asOutput(data)->scale = factor; },
    .name = [](void* data, wl_output*, const char* name) { asOutput(data)->name = name; },
    .description = [](void*, wl_output*, const char*) {},
};

const zxdg_output_v1_listener Client::kXdgOutputListener = {
    .logical_position =
        [](void* data, zxdg_output_v1*, int32_t x, int32_t y) {
            Output* output = asOutput(data);
            output->logicalPosition = ScreenPoint{x, y};
            const ScreenPoint origin = outputOrigin(output->logicalPosition, output->geometryPosition);
            output->x = origin.x;
            output->y = origin.y;
        },
    .logical_size = [](void* data, zxdg_output_v1*, int32_t width, int32_t height) {
        asOutput(data)->logicalSize = LogicalSize{width, height};
    },
    .done = [](void*, zxdg_output_v1*) {},
    // Only where wl_output gave none (before version 4).
    .name =
        [](void* data, zxdg_output_v1*, const char* name) {
            Output* output = asOutput(data);
            if (wl_output_get_version(output->output) < WL_OUTPUT_NAME_SINCE_VERSION) output->name = name;
        },
    .description = [](void*, zxdg_output_v1*, const char*) {},
};

// A client that leaves pings unanswered may be treated as hung by the compositor, so the
// connection has to be dispatched regularly.
const xdg_wm_base_listener Client::kWmBaseListener = {
    .ping = [](void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); },
};

const wl_seat_listener Client::kSeatListener = {
    .capabilities = [](void* data, wl_seat*, uint32_t capabilities) { self(data)->seatCapabilities(capabilities); },
    .name = [](void*, wl_seat*, const char*) {},
};

const wl_pointer_listener Client::kPointerListener = {
    .enter = [](void* data, wl_pointer* pointer, uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
        Client* client = self(data);
        // Runs before the sink is told, so pointerSurface_ is already current when the sink is
        // called. The entry position is passed on as well, because a pointer that stays still
        // sends no motion.
        client->pointerEntered(pointer, serial, surface);
        if (client->sink_) client->sink_->pointerAt(surface, wl_fixed_to_double(x), wl_fixed_to_double(y));
    },
    .leave = [](void* data, wl_pointer*, uint32_t, wl_surface*) { self(data)->pointerSurface_ = nullptr; },
    .motion = [](void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
        Client* client = self(data);
        // Motion events name no surface, so the one remembered from enter is used. After a leave,
        // or an enter whose surface came as null, there is none and the motion is dropped.
        if (client->sink_ && client->pointerSurface_) {
            client->sink_->pointerAt(client->pointerSurface_, wl_fixed_to_double(x), wl_fixed_to_double(y));
        }
    },
    .button = [](void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state) {
        Client* client = self(data);
        // The release of a button is dropped, so one click reaches the sink once.
        if (client->sink_ && state == WL_POINTER_BUTTON_STATE_PRESSED) client->sink_->buttonPressed(button);
    },
    .axis = [](void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {},
    .frame = [](void*, wl_pointer*) {},
    .axis_source = [](void*, wl_pointer*, uint32_t) {},
    .axis_stop = [](void*, wl_pointer*, uint32_t, uint32_t) {},
    .axis_discrete = [](void*, wl_pointer*, uint32_t, int32_t) {},
    // The events of later versions (axis_value120 on) are never sent to a seat of version 5.
};

const wl_keyboard_listener Client::kKeyboardListener = {
    .keymap = [](void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
        self(data)->keymap(format, fd, size);
    },
    // The keys held as the keyboard comes to us (the Enter that started the program) are
    // no keys pressed at the saver.
    .enter = [](void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {},
    .leave = [](void*, wl_keyboard*, uint32_t, wl_surface*) {},
    .key = [](void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) { self(data)->key(key, state); },
    .modifiers = [](void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
                    uint32_t group) {
        Client* client = self(data);
        // The compositor tracks the modifiers and sends finished masks, so key events are not fed
        // into the state. Its group goes into the locked layout slot, the last argument; without
        // this call Shift and layout switches would not affect the keysyms.
        if (client->keyState_) xkb_state_update_mask(client->keyState_, depressed, latched, locked, 0, 0, group);
    },
    .repeat_info = [](void*, wl_keyboard*, int32_t, int32_t) {},
};

std::unique_ptr<Client> Client::connect(std::string& error) {
    // libwayland's own messages would come on top of our one line (and precede a quiet
    // fallback to X11); what went wrong is reported by us.
    wl_log_set_handler_client([](const char*, va_list) {});
    const char* handedIn = std::getenv("WAYLAND_SOCKET");
    if (handedIn && *handedIn && !namesOpenSocket(handedIn)) {
        error = "brinewhistle: WAYLAND_SOCKET (" + common::quotedForMessage(handedIn) +
                ") names no open socket, so no Wayland connection is handed in";
        return nullptr;
    }
    // Owned from here on, so each early return below runs the destructor on whatever has been
    // bound so far. The listeners keep the object's address, which does not change when the
    // unique_ptr is returned.
    std::unique_ptr<Client> client(new Client());
    client->display_ = wl_display_connect(nullptr);
    if (!client->display_) {
        // Saved at once, because the calls below may overwrite errno before the message is put
        // together.
        const int reason = errno;
        const char* socket = std::getenv("WAYLAND_SOCKET");
        const char* name = std::getenv("WAYLAND_DISPLAY");
        if (socket && *socket) {
            error = "brinewhistle: cannot use the Wayland connection that WAYLAND_SOCKET hands in (" +
                    common::quotedForMessage(socket) + ")";
        } else {
            // Falls back to the name libwayland uses when WAYLAND_DISPLAY is unset. It is not
            // empty in either case, so front() below has a character to read. A name such as
            // /tmp/w is a path of its own and needs no XDG_RUNTIME_DIR, while wayland-1 does.
            const std::string display = name && *name ? name : "wayland-0";
            const char* runtime = std::getenv("XDG_RUNTIME_DIR");
            // A display given by name lives in XDG_RUNTIME_DIR, without which there is none.
            const bool noRuntime = display.front() != '/' && !(runtime && *runtime);
            error = "brinewhistle: cannot connect to the Wayland display '" + display + "': " +
                    (noRuntime ? std::string("XDG_RUNTIME_DIR is not set") : std::string(std::strerror(reason)));
        }
        return nullptr;
    }
    client->registry_ = wl_display_get_registry(client->display_);
    wl_registry_add_listener(client->registry_, &kRegistryListener, client.get());
    // The first round trip lists the globals; the second brings the outputs' descriptions
    // and the seat's capabilities.
    if (wl_display_roundtrip(client->display_) < 0 || wl_display_roundtrip(client->display_) < 0) {
        error = client->connectionError();
        // A round trip can fail without an error recorded on the display; the caller is still
        // promised a line of text.
        if (error.empty()) error = "brinewhistle: the Wayland compositor did not answer";
        return nullptr;
    }
    // Only these two are required. Any other global the compositor lacks leaves its member null,
    // and the accessors hand that null on, so users of them must check.
    if (!client->compositor_ || !client->shm_) {
        error = "brinewhistle: the Wayland compositor offers no wl_compositor or wl_shm; cannot draw";
        return nullptr;
    }
    return client;
}

Client::~Client() {
    // A failed connect leaves display_ null, and nothing else has been created by then.
    if (!display_) return;
    if (keyState_) xkb_state_unref(keyState_);
    if (keymap_) xkb_keymap_unref(keymap_);
    if (xkb_) xkb_context_unref(xkb_);
    dropPointer();
    if (keyboard_) release(keyboard_);
    if (seat_) release(seat_);
    // Each xdg-output goes before the wl_output it was made for, and all proxies go before the
    // display, which must not be disconnected while they are still in use.
    for (const auto& output : outputs_) {
        if (output->xdgOutput) zxdg_output_v1_destroy(output->xdgOutput);
        release(output->output);
    }
    if (cursorShape_) destroyCursorShape(cursorShape_);
    if (idleNotifier_) destroyIdleNotifier(idleNotifier_);
    if (sessionLock_) destroySessionLockManager(sessionLock_);
    if (xdgOutputs_) zxdg_output_manager_v1_destroy(xdgOutputs_);
    if (decoration_) zxdg_decoration_manager_v1_destroy(decoration_);
    if (fractional_) wp_fractional_scale_manager_v1_destroy(fractional_);
    if (viewporter_) wp_viewporter_destroy(viewporter_);
    if (layerShell_) destroyLayerShell(layerShell_);
    if (wmBase_) xdg_wm_base_destroy(wmBase_);
    if (shm_) wl_shm_destroy(shm_);
    if (compositor_) wl_compositor_destroy(compositor_);
    if (registry_) wl_registry_destroy(registry_);
    // The requests above only sit in libwayland's buffer, and disconnecting does not send them.
    wl_display_flush(display_);
    wl_display_disconnect(display_);
}

// Compares proxy pointers, and gives null for an output that is not ours or has been removed. The
// result is valid until removeGlobal erases that output, so it should not be kept past
// onOutputGone.
Output* Client::outputOf(wl_output* output) const {
    for (const auto& known : outputs_) {
        if (known->output == output) return known.get();
    }
    return nullptr;
}

// The first global of a kind fills its slot and later ones match no branch, so a second seat is
// ignored while the first is there. Outputs are the exception: each one gets its own Output.
void Client::bindGlobal(wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    // A string_view makes the comparisons below go by characters; two plain char pointers would be
    // compared by address.
    const std::string_view kind = interface;
    const auto bind = [&](const wl_interface* wanted, uint32_t handled) {
        return wl_registry_bind(registry, name, wanted, bounded(version, handled));
    };
    if (kind == wl_compositor_interface.name && !compositor_) {
        compositor_ = static_cast<wl_compositor*>(bind(&wl_compositor_interface, kCompositorVersion));
    } else if (kind == wl_shm_interface.name && !shm_) {
        shm_ = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (kind == xdg_wm_base_interface.name && !wmBase_) {
        wmBase_ = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, kWmBaseVersion));
        xdg_wm_base_add_listener(wmBase_, &kWmBaseListener, this);
    } else if (kind == wp_viewporter_interface.name && !viewporter_) {
        viewporter_ = static_cast<wp_viewporter*>(bind(&wp_viewporter_interface, 1));
    } else if (kind == wp_fractional_scale_manager_v1_interface.name && !fractional_) {
        fractional_ = static_cast<wp_fractional_scale_manager_v1*>(bind(&wp_fractional_scale_manager_v1_interface, 1));
    } else if (kind == zxdg_decoration_manager_v1_interface.name && !decoration_) {
        decoration_ = static_cast<zxdg_decoration_manager_v1*>(bind(&zxdg_decoration_manager_v1_interface, 1));
    } else if (kind == wl_seat_interface.name && !seat_) {
        seat_ = static_cast<wl_seat*>(bind(&wl_seat_interface, kSeatVersion));
        // The removal event gives this number and nothing else, so it is kept to recognise the
        // seat by.
        seatName_ = name;
        wl_seat_add_listener(seat_, &kSeatListener, this);
    } else if (kind == zxdg_output_manager_v1_interface.name && !xdgOutputs_) {
        xdgOutputs_ = static_cast<zxdg_output_manager_v1*>(bind(&zxdg_output_manager_v1_interface, kXdgOutputVersion));
        // Outputs listed before it get theirs now.
        for (const auto& output : outputs_) watchOutput(*output);
    } else if (kind == kCursorShapeInterface && !cursorShape_) {
        cursorShape_ = bindCursorShape(registry, name, version);
    } else if (kind == kIdleNotifierInterface && !idleNotifier_) {
        idleNotifier_ = bindIdleNotifier(registry, name, version);
    } else if (kind == kSessionLockInterface && !sessionLock_) {
        sessionLock_ = bindSessionLockManager(registry, name, version);
    } else if (kind == wl_output_interface.name) {
        auto output = std::make_unique<Output>();
        output->owner = this;
        output->globalName = name;
        // Stands until a name event replaces it. The counter only rises, so a made-up name does
        // not come back for another monitor: after output-1 and output-2 the next is output-3,
        // even if the first has gone.
        output->name = "output-" + std::to_string(++outputsMade_);
        output->output = static_cast<wl_output*>(bind(&wl_output_interface, kOutputVersion));
        // The listener keeps this address. The Output lives on the heap, so neither the move into
        // outputs_ nor the vector's growth changes it; storing Outputs by value would break that.
        wl_output_add_listener(output->output, &kOutputListener, output.get());
        watchOutput(*output);
        outputs_.push_back(std::move(output));
    } else if (!layerShell_ && layerShellWanted() && kind == "zwlr_layer_shell_v1") {
        layerShell_ = bindLayerShell(registry, name, version);
    }
}

// Only outputs and the bound seat are acted on. A number belonging to any other global is ignored,
// and its proxy is kept until the destructor.
void Client::removeGlobal(uint32_t name) {
    const auto gone = std::find_if(outputs_.begin(), outputs_.end(),
                                   [name](const std::unique_ptr<Output>& output) { return output->globalName == name; });
    if (gone != outputs_.end()) {
        // Called while the Output and its proxies still exist. The erase below frees it, so
        // whoever holds a pointer to it must let go during this call.
        if (onOutputGone) onOutputGone(**gone);
        if ((*gone)->xdgOutput) zxdg_output_v1_destroy((*gone)->xdgOutput);
        release((*gone)->output);
        outputs_.erase(gone);
        return;
    }
    if (seat_ && name == seatName_) {
        // Pointer and keyboard came from this seat and go before it. With seat_ null again,
        // bindGlobal takes the next seat announced, and its capabilities event makes both anew.
        dropPointer();
        if (keyboard_) release(keyboard_);
        release(seat_);
        keyboard_ = nullptr;
        seat_ = nullptr;
    }
}

// Called from both sides, when an output is bound and when the manager is, because the registry
// lists them in any order. Whichever comes second makes the link, and the second test keeps it
// from being made twice.
void Client::watchOutput(Output& output) {
    if (!xdgOutputs_ || output.xdgOutput) return;
    output.xdgOutput = zxdg_output_manager_v1_get_xdg_output(xdgOutputs_, output.output);
    zxdg_output_v1_add_listener(output.xdgOutput, &kXdgOutputListener, &output);
}

// The cursor device was made for this pointer and goes first. No leave event can follow, so
// pointerSurface_ is cleared here, or pointerOverUs would stay true. All three may already be
// null.
void Client::dropPointer() {
    if (cursorDevice_) destroyCursorShapeDevice(cursorDevice_);
    if (pointer_) release(pointer_);
    cursorDevice_ = nullptr;
    pointer_ = nullptr;
    pointerSurface_ = nullptr;
}

void Client::markOwnSurface(wl_surface* surface) {
    // The tag is an address, not a text: pointerEntered compares it with the same &kOwnSurfaceTag,
    // so another library's tag cannot match even if it is spelled alike.
    wl_proxy_set_tag(reinterpret_cast<wl_proxy*>(surface), &kOwnSurfaceTag);
}

void Client::pointerEntered(wl_pointer* pointer, uint32_t serial, wl_surface* surface) {
    // Stored before the test for our own surfaces, so motion and pointerOverUs also cover
    // libdecor's frame.
    pointerSurface_ = surface;
    // A surface destroyed meanwhile comes as null; libdecor's frame sets its own cursors.
    if (!surface || wl_proxy_get_tag(reinterpret_cast<wl_proxy*>(surface)) != &kOwnSurfaceTag) return;
    if (hidePointer_) {
        // A null cursor hides the pointer over our surface.
        wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
        return;
    }
    // Without this the pointer keeps whatever picture it had on its way in (a resize
    // arrow from the frame's edge, a text beam from the window before).
    if (cursorShape_ && !cursorDevice_) cursorDevice_ = cursorShapeDevice(cursorShape_, pointer);
    // The device is made once per pointer, but the shape is set at every enter, with that enter's
    // serial, since a request carrying an outdated one is ignored. Where no cursor shapes are
    // offered, the device stays null and the picture is left alone.
    if (cursorDevice_) setDefaultCursor(cursorDevice_, serial);
}

// The event states the whole set each time, so it is compared with what is held already. Pointer
// is 1 and keyboard 2: after a 3, a 2 drops the pointer and leaves the keyboard as it was.
void Client::seatCapabilities(uint32_t capabilities) {
    const bool hasPointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
    const bool hasKeyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
    if (hasPointer && !pointer_) {
        pointer_ = wl_seat_get_pointer(seat_);
        wl_pointer_add_listener(pointer_, &kPointerListener, this);
    } else if (!hasPointer && pointer_) {
        dropPointer();
    }
    if (hasKeyboard && !keyboard_) {
        keyboard_ = wl_seat_get_keyboard(seat_);
        wl_keyboard_add_listener(keyboard_, &kKeyboardListener, this);
    } else if (!hasKeyboard && keyboard_) {
        release(keyboard_);
        keyboard_ = nullptr;
    }
}

// The sink is borrowed, so it must outlive its use or be replaced with null first. hidePointer is
// read at the next enter; a pointer already over a surface keeps its present cursor until then.
void Client::setInput(InputSink* sink, bool hidePointer) {
    sink_ = sink;
    hidePointer_ = hidePointer;
}

// The descriptor is ours once the event arrives, and both paths close it, or every change of
// layout would leak one.
void Client::keymap(uint32_t format, int fd, uint32_t size) {
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_NO_KEYMAP) {
        // Legal at any time (a keyboard leaving the seat brings it): raw keycodes until the
        // next keymap, which is no failure to read one.
        close(fd);
        setKeymap(nullptr);
        keymapFailed_ = false;
        return;
    }
    xkb_keymap* map = format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 ? readKeymap(fd, size) : nullptr;
    close(fd);
    // A keymap that cannot be read leaves raw keycodes, not the last keyboard's layout.
    setKeymap(map);
    // Says it once per run of failures, as the flag is updated only afterwards. Two bad keymaps in
    // a row print one line; a good one, or the no-keymap format, in between makes the next failure
    // speak again.
    if (!map && !keymapFailed_) {
        std::fprintf(stderr, "brinewhistle: cannot read the keyboard's keymap; Escape is taken as the key at its usual place\n");
    }
    keymapFailed_ = map == nullptr;
}

xkb_keymap* Client::readKeymap(int fd, uint32_t size) {
    // Only what the file holds is mapped: a size stated past its end would fault on reading.
    struct stat file {};
    if (fstat(fd, &file) != 0 || file.st_size <= 0) return nullptr;
    // Compared in 64 bits so that a large file size is not cut short. A stated size of 70000 over
    // a file of 65536 bytes maps 65536.
    const size_t length = std::min<uint64_t>(size, static_cast<uint64_t>(file.st_size));
    if (length == 0) return nullptr;
    void* text = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
    if (text == MAP_FAILED) return nullptr;
    // Made at the first keymap and kept for later ones. If it cannot be made, this keymap counts
    // as unreadable and the next one tries again.
    if (!xkb_) {
        xkb_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        // A broken keymap is our one line, not xkbcommon's own errors beside it.
        if (xkb_) xkb_context_set_log_fn(xkb_, [](xkb_context*, xkb_log_level, const char*, va_list) {});
    }
    // The text ends with a NUL that size counts; a map without one is cut at its length.
    const char* chars = static_cast<const char*>(text);
    xkb_keymap* map = xkb_ ? xkb_keymap_new_from_buffer(xkb_, chars, strnlen(chars, length), XKB_KEYMAP_FORMAT_TEXT_V1,
                                                        XKB_KEYMAP_COMPILE_NO_FLAGS)
                           : nullptr;
    // The compiled keymap holds its own data, so the text is no longer needed, whether or not it
    // could be parsed.
    munmap(text, length);
    return map;
}

// Takes over the caller's reference to map. keymap_ and keyState_ are replaced together and are
// either both set or both null. A new state starts with no modifiers and the first layout until
// the next modifiers event.
void Client::setKeymap(xkb_keymap* map) {
    xkb_state* state = map ? xkb_state_new(map) : nullptr;
    if (keyState_) xkb_state_unref(keyState_);
    if (keymap_) xkb_keymap_unref(keymap_);
    keymap_ = state ? map : nullptr;
    keyState_ = state;
    // With no state to read it through, the map is not kept, so the reference handed over is
    // dropped here.
    if (map && !state) xkb_keymap_unref(map);
}

void Client::key(uint32_t keycode, uint32_t state) {
    // Releases are dropped and no repeats are generated, so a key held down reaches the sink once.
    if (state != WL_KEYBOARD_KEY_STATE_PRESSED || !sink_) return;
    // xkbcommon numbers keys as X does: the evdev code plus 8.
    const uint32_t keysym = keyState_ ? xkb_state_key_get_one_sym(keyState_, keycode + 8) : 0;
    // Escape is evdev code 1, looked up as 9: with a usual layout the sink gets keysym 0xff1b and
    // keycode 1, without a keymap 0 and 1. The keysym is also 0 for a key that yields no single
    // symbol.
    sink_->keyPressed(keysym, keycode);
}

size_t Client::keyText(uint32_t keycode, std::span<char> out) const {
    if (!keyState_ || out.empty()) return 0;
    // The result is the length the whole text needs without its NUL, so out must be at least one
    // byte larger. A two-byte é fits an out of 3; with 2 the test 2 < 2 fails and the answer is 0,
    // though out has been written to.
    const int length = xkb_state_key_get_utf8(keyState_, keycode + 8, out.data(), out.size());
    // A text longer than out comes cut (and NUL-terminated): none is better than a part.
    return length > 0 && static_cast<size_t>(length) < out.size() ? static_cast<size_t>(length) : 0;
}

bool Client::capsLockOn() const {
    // The call gives 1 for active, 0 for not, and -1 when the keymap knows no such modifier; the
    // comparison keeps -1 from counting as on.
    return keyState_ && xkb_state_mod_name_is_active(keyState_, XKB_MOD_NAME_CAPS, XKB_STATE_MODS_EFFECTIVE) > 0;
}

std::string Client::layoutName() const {
    if (!keyState_ || !keymap_) return {};
    // The effective layout is the one the keys are read in now, after any latched or locked group.
    // It is an index, which the keymap turns into a name, or into null if the layout has none.
    const xkb_layout_index_t layout = xkb_state_serialize_layout(keyState_, XKB_STATE_LAYOUT_EFFECTIVE);
    const char* name = xkb_keymap_layout_get_name(keymap_, layout);
    return name ? name : "";
}

std::string Client::connectionError() const {
    // The error stays on the display once set, so this can be asked at any time after a failed
    // call.
    const int error = wl_display_get_error(display_);
    if (error == 0) return {};
    // EPROTO means the compositor reported an error on one of our objects. The code has a meaning
    // only within that object's interface, so both are printed; the interface may stay null.
    if (error == EPROTO) {
        const wl_interface* interface = nullptr;
        uint32_t id = 0;
        const uint32_t code = wl_display_get_protocol_error(display_, &interface, &id);
        return "brinewhistle: the Wayland compositor ended the connection for a protocol error (" +
               std::string(interface ? interface->name : "unknown") + ", code " + std::to_string(code) + ")";
    }
    return "brinewhistle: lost the connection to the Wayland compositor: " + std::string(std::strerror(error));
}

}  // namespace bw::wayland
