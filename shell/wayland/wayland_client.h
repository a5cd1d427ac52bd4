// One connection to a Wayland compositor: the globals the front end binds, the outputs as
// they come and go, and the seat's keyboard and pointer turned into plain calls.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shell/wayland/wayland_protocols.h"
#include "shell/wayland/wayland_rules.h"

struct ext_idle_notifier_v1;
struct ext_session_lock_manager_v1;
struct wp_cursor_shape_device_v1;
struct wp_cursor_shape_manager_v1;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;
struct zwlr_layer_shell_v1;

namespace bw::wayland {

class Client;

struct Output {
    Client* owner = nullptr;
    uint32_t globalName = 0;
    wl_output* output = nullptr;
    zxdg_output_v1* xdgOutput = nullptr;  // where the compositor offers xdg-output
    std::string name;  // "HEADLESS-1", "DP-2": from wl_output v4 or xdg-output v2, else made up
    int32_t x = 0;     // position in the compositor's logical space (see outputOrigin)
    int32_t y = 0;
    int32_t modeWidth = 0;  // the current mode, in pixels
    int32_t modeHeight = 0;
    int32_t scale = 1;
    ScreenPoint geometryPosition;                  // as wl_output.geometry gives it
    std::optional<ScreenPoint> logicalPosition;    // as xdg-output gives it
    LogicalSize logicalSize;                       // xdg-output's; empty until known
    // The first done event arrived: the description above is whole.
    bool described = false;
};

// Where seat input goes: the saver's exit rules, or a window's own keys.
class InputSink {
public:
    virtual ~InputSink() = default;
    // The pointer is over surface at (x, y) in its logical pixels.
    virtual void pointerAt(wl_surface* surface, double x, double y) = 0;
    virtual void buttonPressed(uint32_t button) = 0;
    // keysym as xkbcommon reads it in the current layout (0 when no keymap could be read);
    // keycode as evdev numbers it.
    virtual void keyPressed(uint32_t keysym, uint32_t keycode) = 0;
};

class Client {
public:
    // Connects to the compositor that WAYLAND_SOCKET or WAYLAND_DISPLAY names and reads its
    // globals and outputs. Null, with one line in error, when that fails.
    static std::unique_ptr<Client> connect(std::string& error);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    wl_display* display() const { return display_; }
    wl_compositor* compositor() const { return compositor_; }
    wl_shm* shm() const { return shm_; }
    xdg_wm_base* wmBase() const { return wmBase_; }
    zwlr_layer_shell_v1* layerShell() const { return layerShell_; }
    wp_viewporter* viewporter() const { return viewporter_; }
    wp_fractional_scale_manager_v1* fractionalScale() const { return fractional_; }
    zxdg_decoration_manager_v1* decorationManager() const { return decoration_; }
    // Null where the compositor (or this build) has none.
    ext_idle_notifier_v1* idleNotifier() const { return idleNotifier_; }
    ext_session_lock_manager_v1* sessionLockManager() const { return sessionLock_; }
    wl_seat* seat() const { return seat_; }

    const std::vector<std::unique_ptr<Output>>& outputs() const { return outputs_; }
    Output* outputOf(wl_output* output) const;

    // Called from dispatch when an output has been described for the first time, and just
    // before an output that went away is destroyed.
    std::function<void(Output&)> onOutputReady;
    std::function<void(Output&)> onOutputGone;

    // Input from the seat goes to sink (null: nowhere). hidePointer: no cursor over our
    // surfaces; otherwise the default arrow where the compositor offers cursor shapes.
    void setInput(InputSink* sink, bool hidePointer);
    // Marks a surface as one of ours, over which the cursor is set: the others (libdecor's
    // frame) set their own.
    static void markOwnSurface(wl_surface* surface);
    // A keymap arrived that xkbcommon could not read; keys then fall back to evdev codes.
    bool keymapFailed() const { return keymapFailed_; }
    // What the key of this evdev code types now, in the keyboard's layout and with its
    // modifiers, as UTF-8 into out (which the caller wipes): its length, 0 for none.
    size_t keyText(uint32_t keycode, std::span<char> out) const;
    // Caps Lock is on; the name of the layout in use ("English (US)"), empty when unknown.
    bool capsLockOn() const;
    std::string layoutName() const;
    // The pointer is over one of this client's surfaces (libdecor's frame among them).
    bool pointerOverUs() const { return pointerSurface_ != nullptr; }

    // One line on what ended the connection, or empty while it works.
    std::string connectionError() const;

private:
    Client() = default;
    void bindGlobal(wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
    void removeGlobal(uint32_t name);
    void seatCapabilities(uint32_t capabilities);
    void watchOutput(Output& output);
    void dropPointer();
    void pointerEntered(wl_pointer* pointer, uint32_t serial, wl_surface* surface);
    void keymap(uint32_t format, int fd, uint32_t size);
    // The keymap in fd (size bytes as the compositor states it), or null.
    xkb_keymap* readKeymap(int fd, uint32_t size);
    // Keys are read through map from now on (null: raw keycodes).
    void setKeymap(xkb_keymap* map);
    void key(uint32_t keycode, uint32_t state);

    static const wl_registry_listener kRegistryListener;
    static const wl_output_listener kOutputListener;
    static const wl_seat_listener kSeatListener;
    static const wl_pointer_listener kPointerListener;
    static const wl_keyboard_listener kKeyboardListener;
    static const xdg_wm_base_listener kWmBaseListener;
    static const zxdg_output_v1_listener kXdgOutputListener;

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    xdg_wm_base* wmBase_ = nullptr;
    zwlr_layer_shell_v1* layerShell_ = nullptr;
    wp_viewporter* viewporter_ = nullptr;
    wp_fractional_scale_manager_v1* fractional_ = nullptr;
    zxdg_decoration_manager_v1* decoration_ = nullptr;
    zxdg_output_manager_v1* xdgOutputs_ = nullptr;
    wp_cursor_shape_manager_v1* cursorShape_ = nullptr;
    wp_cursor_shape_device_v1* cursorDevice_ = nullptr;  // for pointer_, made at its first enter
    ext_idle_notifier_v1* idleNotifier_ = nullptr;
    ext_session_lock_manager_v1* sessionLock_ = nullptr;
    wl_seat* seat_ = nullptr;
    uint32_t seatName_ = 0;
    wl_pointer* pointer_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    std::vector<std::unique_ptr<Output>> outputs_;
    uint32_t outputsMade_ = 0;

    InputSink* sink_ = nullptr;
    bool hidePointer_ = false;
    wl_surface* pointerSurface_ = nullptr;
    xkb_context* xkb_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* keyState_ = nullptr;
    bool keymapFailed_ = false;
};

}  // namespace bw::wayland
