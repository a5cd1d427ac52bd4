#include "shell/x11/x11_saver.h"

#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "aquarium/aquarium.h"
#include "display/raster/raster_backend.h"
#include "display/raster/raster_font.h"
#include "display/text_renderer.h"
#include "engine/random.h"
#include "shell/common/exit_policy.h"
#include "shell/common/pacer.h"
#include "shell/common/saver_start.h"
#include "shell/lock/lock_plan.h"
#include "shell/lock/pam_checker.h"
#include "shell/posix/event_loop.h"
#include "shell/posix/font.h"
#include "shell/posix/quit_watchdog.h"
#include "shell/posix/signal_flags.h"
// Xlib's macros (None, Status, True) stay out of the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "shell/x11/x11_connection.h"
#include "shell/x11/x11_desktop.h"
#include "shell/x11/x11_target.h"

namespace bw::x11 {
namespace {

constexpr int32_t kDefaultWindowWidth = 1024;
constexpr int32_t kDefaultWindowHeight = 640;

// What the loop serves: our own window (Escape, q and the close button end it), our
// window over the whole screen (the saver's rules end it), our window under all others
// as the desktop's background (nothing but a signal or the desktop's close ends it), or
// a hack's window (only signals and the window's end do).
enum class Role { OwnWindow, FullScreen, Wallpaper, Hack };

struct Target {
    ::Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    int width = 0;
    int height = 0;
    bool mapped = true;
    // No window manager keeps it at the bottom: it lowers itself whenever raised.
    bool lowerWhenRaised = false;
};

// The saver's exit rules fed with X events.
class FullScreenExit {
public:
    FullScreenExit(Display* display, ::Window window, bool onlyEscape) : policy_(onlyEscape) {
        // Where the pointer stands now is the place it must not leave.
        ::Window root = 0, child = 0;
        int x = 0, y = 0, windowX = 0, windowY = 0;
        unsigned buttons = 0;
        if (XQueryPointer(display, window, &root, &child, &x, &y, &windowX, &windowY, &buttons)) {
            policy_.onPointerMove(common::ScreenPoint{x, y});
        }
    }

    // Whether this event ends the saver.
    bool ends(const XEvent& event) {
        switch (event.type) {
            case KeyPress: {
                const KeySym key = XLookupKeysym(const_cast<XKeyEvent*>(&event.xkey), 0);
                return policy_.onKey(key == XK_Escape) == common::Verdict::End;
            }
            case ButtonPress: {
                // The wheel (buttons 4 to 7) is no click.
                const unsigned button = event.xbutton.button;
                const bool click = button == Button1 || button == Button2 || button == Button3;
                return click && policy_.onButton() == common::Verdict::End;
            }
            case MotionNotify:
                return policy_.onPointerMove(common::ScreenPoint{event.xmotion.x_root, event.xmotion.y_root}) ==
                       common::Verdict::End;
            default:
                return false;
        }
    }

private:
    common::ExitPolicy policy_;
};

// Steps the scene every tick period and follows the window until something ends it.
// While nobody can see the window (unmapped, iconified, fully covered) it neither steps
// nor draws; it waits for the window to show again.
int runAquarium(Connection& connection, const Target& target, RasterFont& font, const X11Config& config, Role role,
                int32_t dpi) {
    Display* display = connection.display();
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);

    posix::SignalScope signals;
    // An X server that stops reading holds every call: the quit signals still reach the
    // handler there, and the caller's QuitWatchdog ends the process if this cannot.
    signals.letThrough();
    Aquarium aquarium(config.seed ? seededRandomSource(*config.seed) : secureRandomSource());
    WindowTarget pixels(display, target.window, target.visual, target.depth, !connection.remote());
    RasterBackend backend(font, pixels);
    TextRenderer renderer(backend, aquarium.view());
    renderer.setStartFontHeight(startFontHeightForDpi(dpi));
    const StartOptions start = common::saverStart(config.settings);
    aquarium.start(renderer, start);
    int width = target.width;
    int height = target.height;
    std::unique_ptr<FullScreenExit> exitRules;
    if (role == Role::FullScreen) {
        exitRules = std::make_unique<FullScreenExit>(display, target.window, config.settings.exitOnlyOnESC != 0);
    }

    int status = 0;
    bool running = true;
    bool resized = false;
    bool mapped = target.mapped;
    bool obscured = false;
    bool hidden = false;
    common::Pacer pacer;
    pacer.restartAt(posix::monotonicMs());
    posix::EventLoop loop(signals);
    // The events are read below, with XPending; the wait only learns that some came.
    loop.watch(ConnectionNumber(display), POLLIN, {});
    const posix::EventLoop::StopHooks stops{
        .continued =
            [&] {
                // The stop is not a frame; and the server may have lost what was on screen.
                aquarium.resumeAfterPause();
                backend.invalidateScreen();
            },
    };
    while (running && !posix::SignalScope::quitRequested()) {
        loop.followStops(stops);

        while (running && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (exitRules && exitRules->ends(event)) {
                running = false;
                break;
            }
            switch (event.type) {
                case ConfigureNotify:
                    // A window with a sibling under it is no longer at the bottom.
                    if (target.lowerWhenRaised && event.xconfigure.window == target.window &&
                        event.xconfigure.above != 0) {
                        XLowerWindow(display, target.window);
                    }
                    if (event.xconfigure.window == target.window &&
                        (event.xconfigure.width != width || event.xconfigure.height != height)) {
                        width = event.xconfigure.width;
                        height = event.xconfigure.height;
                        resized = true;
                    }
                    break;
                case MapNotify:
                    if (event.xmap.window == target.window) mapped = true;
                    break;
                case UnmapNotify:
                    if (event.xunmap.window == target.window) mapped = false;
                    break;
                case VisibilityNotify:
                    if (event.xvisibility.window == target.window) {
                        obscured = event.xvisibility.state == VisibilityFullyObscured;
                    }
                    break;
                case DestroyNotify:
                    if (event.xdestroywindow.window == target.window) running = false;
                    break;
                case Expose:
                    // The window lost its picture: the next frame shows it whole.
                    backend.invalidateScreen();
                    break;
                case ClientMessage:
                    if (role != Role::Hack && static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow) {
                        running = false;
                    }
                    break;
                case KeyPress: {
                    const KeySym key = XLookupKeysym(&event.xkey, 0);
                    if (role == Role::OwnWindow && (key == XK_Escape || key == XK_q)) running = false;
                    break;
                }
                default:
                    break;
            }
        }
        // A vanished window shows up as errors (BadWindow, BadDrawable) as often as a
        // DestroyNotify: either way the aquarium ends quietly.
        if (Connection::takeErrors() > 0) {
            if (role != Role::Hack) {
                std::fprintf(stderr, "brinewhistle: the X server refused a request; closing\n");
                status = 1;
            }
            running = false;
        }
        if (!running) break;

        const bool visible = mapped && !obscured;
        if (!visible) {
            // Nothing to do until an event shows the window again, or a signal comes.
            hidden = true;
            XFlush(display);
            if (XPending(display) > 0) continue;
            loop.wait(-1);
            continue;
        }
        if (hidden) {
            // The time it was hidden is no frame; what it showed may be gone.
            hidden = false;
            aquarium.resumeAfterPause();
            backend.invalidateScreen();
            pacer.restartAt(posix::monotonicMs());
        }

        if (resized) {
            // As the dialog's preview does: stop and start again at the new size.
            resized = false;
            aquarium.stop();
            aquarium.start(renderer, start);
            pacer.restartAt(posix::monotonicMs());
        }
        if (pacer.due(posix::monotonicMs())) {
            aquarium.step();
            // After a pause (a stopped process, a slow server) start counting afresh
            // rather than catching up with a burst of ticks.
            pacer.ticked(posix::monotonicMs());
        }
        XFlush(display);
        if (XPending(display) > 0) continue;
        loop.wait(pacer.waitMs(posix::monotonicMs()));
    }
    aquarium.stop();
    return status;
}

bool describe(Display* display, ::Window window, Target& target) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes)) return false;
    target.window = window;
    target.visual = attributes.visual;
    target.depth = attributes.depth;
    target.width = attributes.width;
    target.height = attributes.height;
    target.mapped = attributes.map_state != IsUnmapped;
    return true;
}

bool checkVisual(Display* display, const Target& target) {
    if (visualTakesRasterPixels(display, target.visual, target.depth)) return true;
    std::fprintf(stderr, "brinewhistle: the window's visual is not 24-bit TrueColor (depth %d); cannot draw\n",
                 target.depth);
    return false;
}

// Opens $DISPLAY, or says in one line why not (after the line on why Wayland could not
// be used, when it was tried first).
bool connected(const Connection& connection, std::string_view waylandFailure = {}) {
    if (connection.display()) return true;
    if (!waylandFailure.empty()) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(waylandFailure.size()), waylandFailure.data());
    }
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        std::fprintf(stderr, "brinewhistle: DISPLAY is not set; the window modes need an X display\n");
    } else {
        std::fprintf(stderr, "brinewhistle: cannot open the X display '%s'\n", name);
    }
    return false;
}

// Our own top-level window, over the whole screen or of the given size.
int runTopLevel(const X11Config& config, Role role) {
    const std::unique_ptr<RasterFont> font = posix::openFont(config.font);
    if (!font) return 2;
    // Outlives the connection, whose close waits for the server too. SIGTERM is how a
    // background, and the idle saver, are put away.
    const posix::QuitWatchdog watchdog(role == Role::Wallpaper || config.idleSeconds.has_value());
    Connection connection(1);
    if (!connected(connection, config.waylandFailure)) return 1;
    Display* display = connection.display();
    const int screen = DefaultScreen(display);
    const bool fullScreen = role == Role::FullScreen;
    // The wallpaper covers the whole screen too: this build reads no monitor layout, so
    // one window spans them all.
    const bool wholeScreen = fullScreen || role == Role::Wallpaper;
    const int width = wholeScreen ? DisplayWidth(display, screen) : config.width.value_or(kDefaultWindowWidth);
    const int height = wholeScreen ? DisplayHeight(display, screen) : config.height.value_or(kDefaultWindowHeight);
    const ::Window window =
        XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), 0, BlackPixel(display, screen), BlackPixel(display, screen));
    describeToDesktop(display, window);
    // The wallpaper asks for no keys and no pointer: they go to the windows above it, or
    // to the root window (where a desktop's menus listen) through it.
    long events = StructureNotifyMask | ExposureMask | VisibilityChangeMask;
    if (role != Role::Wallpaper) events |= KeyPressMask;
    Cursor cursor = 0;
    bool lowerWhenRaised = false;
    if (role == Role::Wallpaper) {
        describeAsDesktop(display, window);
        lowerWhenRaised = !windowManagerRuns(display);
    }
    if (fullScreen) {
        events |= ButtonPressMask | PointerMotionMask;
        // A window manager is asked for its full-screen state; without one, the window
        // already covers the screen.
        if (windowManagerRuns(display)) {
            Atom state = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
            XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32,
                            PropModeReplace, reinterpret_cast<unsigned char*>(&state), 1);
        }
        cursor = invisibleCursor(display, window);
        XDefineCursor(display, window, cursor);
    }
    XSelectInput(display, window, events);
    if (role == Role::Wallpaper) {
        XMapWindow(display, window);
        XLowerWindow(display, window);
    } else {
        XMapRaised(display, window);
    }

    Target target;
    const bool usable = describe(display, window, target) && checkVisual(display, target);
    target.lowerWhenRaised = lowerWhenRaised;
    const int status = usable ? runAquarium(connection, target, *font, config, role, displayDpi(display, config.dpi)) : 1;
    XDestroyWindow(display, window);
    if (cursor) XFreeCursor(display, cursor);
    XSync(display, False);
    return status;
}

}  // namespace

int runWindow(const X11Config& config) { return runTopLevel(config, Role::OwnWindow); }

int runFullScreen(const X11Config& config) {
    if (config.lock) {
        // No X11 program can hold a lock of the session: the desktop's own must.
        const lock::LockPlan plan = lock::planLock(lock::LockOffer{.asked = true, .pamBuilt = lock::pamBuilt()});
        std::fprintf(stderr, "%s\n", plan.message.c_str());
        return plan.errorStatus;
    }
    return runTopLevel(config, Role::FullScreen);
}

int showIdleSaver(const X11Config& config) { return runTopLevel(config, Role::FullScreen); }

int runWallpaper(const X11Config& config) { return runTopLevel(config, Role::Wallpaper); }

int runHack(const X11Config& config) {
    const std::unique_ptr<RasterFont> font = posix::openFont(config.font);
    if (!font) return 2;
    const posix::QuitWatchdog watchdog(false);
    // A display that goes away ends a hack as its window's end does: quietly.
    Connection connection(0);
    if (!connected(connection)) return 1;
    Display* display = connection.display();
    const ::Window window = config.hackWindow ? static_cast<::Window>(*config.hackWindow) : DefaultRootWindow(display);
    Target target;
    if (!describe(display, window, target)) {
        Connection::takeErrors();
        std::fprintf(stderr, "brinewhistle: there is no window 0x%lx on this display\n", window);
        return 1;
    }
    if (!checkVisual(display, target)) return 1;
    // Only the window's size, end and visibility, and when it needs repainting: no keys,
    // no pointer, so the saver that owns the window keeps them.
    XSelectInput(display, window, StructureNotifyMask | ExposureMask | VisibilityChangeMask);
    return runAquarium(connection, target, *font, config, Role::Hack, displayDpi(display, config.dpi));
}

}  // namespace bw::x11
