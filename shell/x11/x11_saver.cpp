#include "shell/x11/x11_saver.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <memory>
#include <string>
#include <string_view>

#include "creatures/aquarium.h"
#include "display/raster/raster_font.h"
#include "display/raster/raster_presenter.h"
#include "engine/scene.h"
#include "shell/common/exit_rules.h"
#include "shell/posix/quit_watchdog.h"
#include "shell/posix/saver_start.h"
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

using Clock = std::chrono::steady_clock;
// The saver window's timer period.
constexpr auto kTickPeriod = std::chrono::milliseconds(100);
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

std::unique_ptr<RasterFont> openFont(const PosixOptions& options) {
    std::string error;
    std::unique_ptr<RasterFont> font = RasterFont::open(options.font.value_or(std::string(kDefaultFontPattern)), error);
    if (!font) std::fprintf(stderr, "%s\n", error.c_str());
    return font;
}

int millisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(left);
}

// The exit rules of the Windows saver, fed with X events in the shape of its messages.
class FullScreenExit {
public:
    FullScreenExit(Display* display, ::Window window, bool onlyEscape) : mode_{false, onlyEscape} {
        // Where the pointer stands now is the place it must not leave.
        ::Window root = 0, child = 0;
        int x = 0, y = 0, windowX = 0, windowY = 0;
        unsigned buttons = 0;
        if (XQueryPointer(display, window, &root, &child, &x, &y, &windowX, &windowY, &buttons)) {
            watch_.movedTooFar(ScreenPoint{x, y});
        }
    }

    // Whether this event ends the saver.
    bool ends(const XEvent& event) {
        using namespace saver_msg;
        switch (event.type) {
            case KeyPress: {
                const KeySym key = XLookupKeysym(const_cast<XKeyEvent*>(&event.xkey), 0);
                return closes(decideSaverMessage(kKeyDown, key == XK_Escape ? kEscapeKey : 0, mode_));
            }
            case ButtonPress: {
                // The wheel (buttons 4 to 7) is no click.
                const unsigned button = event.xbutton.button;
                const uint32_t message = button == Button1   ? kLeftButtonDown
                                         : button == Button2 ? kMiddleButtonDown
                                         : button == Button3 ? kRightButtonDown
                                                             : 0;
                return message != 0 && closes(decideSaverMessage(message, 0, mode_));
            }
            case MotionNotify: {
                const SaverDecision decision = decideSaverMessage(kMouseMove, 0, mode_);
                return decision.action == SaverAction::PointerTest &&
                       watch_.movedTooFar(ScreenPoint{event.xmotion.x_root, event.xmotion.y_root});
            }
            default:
                return false;
        }
    }

private:
    // The click's pointer nudge is a Windows matter: on X a click simply closes.
    static bool closes(const SaverDecision& decision) {
        return decision.action == SaverAction::Close || decision.action == SaverAction::ClickNudgeThenClose;
    }

    SaverMode mode_;
    PointerWatch watch_;
};

// Steps the scene every tick period and follows the window until something ends it.
// While nobody can see the window (unmapped, iconified, fully covered) it neither steps
// nor draws; it waits for the window to show again.
int runAquarium(Connection& connection, const Target& target, RasterFont& font, const SaverSettings& settings,
                Role role, int32_t dpi) {
    Display* display = connection.display();
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);

    posix::SignalScope signals;
    // An X server that stops reading holds every call: the quit signals still reach the
    // handler there, and the caller's QuitWatchdog ends the process if this cannot.
    signals.letThrough();
    WindowTarget pixels(display, target.window, target.visual, target.depth, !connection.remote());
    RasterPresenter presenter(font, pixels);
    presenter.renderer().setStartFontHeight(startFontHeightForDpi(dpi));
    installAquariumRoutines();
    const StartOptions start = posix::fullScreenStart(settings);
    Scene scene;
    startScene(scene, presenter, start);
    int width = target.width;
    int height = target.height;
    std::unique_ptr<FullScreenExit> exitRules;
    if (role == Role::FullScreen) {
        exitRules = std::make_unique<FullScreenExit>(display, target.window, settings.exitOnlyOnESC != 0);
    }

    int status = 0;
    bool running = true;
    bool resized = false;
    bool mapped = target.mapped;
    bool obscured = false;
    bool hidden = false;
    Clock::time_point nextTick = Clock::now();
    while (running && !posix::SignalScope::quitRequested()) {
        if (posix::SignalScope::takeStop()) signals.stopSelf();
        if (posix::SignalScope::takeContinue()) {
            // The stop is not a frame; and the server may have lost what was on screen.
            resumeAfterPause(scene);
            presenter.backend().invalidateScreen();
        }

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
                    presenter.backend().invalidateScreen();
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
            short revents = 0;
            signals.wait(ConnectionNumber(display), POLLIN, -1, revents);
            continue;
        }
        if (hidden) {
            // The time it was hidden is no frame; what it showed may be gone.
            hidden = false;
            resumeAfterPause(scene);
            presenter.backend().invalidateScreen();
            nextTick = Clock::now();
        }

        if (resized) {
            // As the dialog's preview does: stop and start again at the new size.
            resized = false;
            stopScene(scene);
            startScene(scene, presenter, start);
            nextTick = Clock::now();
        }
        if (Clock::now() >= nextTick) {
            stepScene(scene);
            nextTick += kTickPeriod;
            // After a pause (a stopped process, a slow server) start counting afresh
            // rather than catching up with a burst of ticks.
            if (nextTick < Clock::now()) nextTick = Clock::now() + kTickPeriod;
        }
        XFlush(display);
        if (XPending(display) > 0) continue;
        short revents = 0;
        signals.wait(ConnectionNumber(display), POLLIN, millisecondsUntil(nextTick), revents);
    }
    stopScene(scene);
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
int runTopLevel(const PosixOptions& options, const SaverSettings& settings, Role role, std::string_view waylandFailure) {
    const std::unique_ptr<RasterFont> font = openFont(options);
    if (!font) return 2;
    // Outlives the connection, whose close waits for the server too.
    const posix::QuitWatchdog watchdog(role == Role::Wallpaper);
    Connection connection(1);
    if (!connected(connection, waylandFailure)) return 1;
    Display* display = connection.display();
    const int screen = DefaultScreen(display);
    const bool fullScreen = role == Role::FullScreen;
    // The wallpaper covers the whole screen too: this build reads no monitor layout, so
    // one window spans them all.
    const bool wholeScreen = fullScreen || role == Role::Wallpaper;
    const int width = wholeScreen ? DisplayWidth(display, screen)
                                  : options.geometryGiven ? options.width : kDefaultWindowWidth;
    const int height = wholeScreen ? DisplayHeight(display, screen)
                                   : options.geometryGiven ? options.height : kDefaultWindowHeight;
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
    const int status = usable ? runAquarium(connection, target, *font, settings, role, displayDpi(display, options)) : 1;
    XDestroyWindow(display, window);
    if (cursor) XFreeCursor(display, cursor);
    XSync(display, False);
    return status;
}

}  // namespace

int runWindow(const PosixOptions& options, const SaverSettings& settings, std::string_view waylandFailure) {
    return runTopLevel(options, settings, Role::OwnWindow, waylandFailure);
}

int runFullScreen(const PosixOptions& options, const SaverSettings& settings, std::string_view waylandFailure) {
    return runTopLevel(options, settings, Role::FullScreen, waylandFailure);
}

int runWallpaper(const PosixOptions& options, const SaverSettings& settings, std::string_view waylandFailure) {
    return runTopLevel(options, settings, Role::Wallpaper, waylandFailure);
}

int runHack(const PosixOptions& options, const SaverSettings& settings) {
    const HackWindowChoice choice = chooseHackWindow(std::getenv("XSCREENSAVER_WINDOW"), options);
    if (!choice.error.empty()) {
        std::fprintf(stderr, "%s\n", choice.error.c_str());
        return 2;
    }
    const std::unique_ptr<RasterFont> font = openFont(options);
    if (!font) return 2;
    const posix::QuitWatchdog watchdog(false);
    // A display that goes away ends a hack as its window's end does: quietly.
    Connection connection(0);
    if (!connected(connection)) return 1;
    Display* display = connection.display();
    const ::Window window = choice.windowId ? static_cast<::Window>(*choice.windowId) : DefaultRootWindow(display);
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
    return runAquarium(connection, target, *font, settings, Role::Hack, displayDpi(display, options));
}

}  // namespace bw::x11
