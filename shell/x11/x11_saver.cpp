#include "shell/x11/x11_saver.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <memory>
#include <string>

#include "creatures/aquarium.h"
#include "display/raster_font.h"
#include "display/raster_presenter.h"
#include "engine/scene.h"
#include "shell/posix/saver_start.h"
#include "shell/posix/signal_flags.h"
// Xlib's macros (None, Status, True) stay out of the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "shell/x11/x11_connection.h"
#include "shell/x11/x11_target.h"

namespace bw::x11 {
namespace {

using Clock = std::chrono::steady_clock;
// The saver window's timer period.
constexpr auto kTickPeriod = std::chrono::milliseconds(100);
constexpr int32_t kDefaultWindowWidth = 1024;
constexpr int32_t kDefaultWindowHeight = 640;

// What the loop serves: our own window (keys and the close button end it) or a hack's
// window (only signals and the window's end do).
enum class Role { OwnWindow, Hack };

struct Target {
    ::Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    int width = 0;
    int height = 0;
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

// Steps the scene every tick period and follows the window until something ends it.
int runAquarium(Connection& connection, const Target& target, RasterFont& font, const SaverSettings& settings,
                Role role) {
    Display* display = connection.display();
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);

    posix::SignalScope signals;
    WindowTarget pixels(display, target.window, target.visual, target.depth, !connection.remote());
    RasterPresenter presenter(font, pixels);
    installAquariumRoutines();
    const StartOptions start = posix::fullScreenStart(settings);
    Scene scene;
    startScene(scene, presenter, start);
    int width = target.width;
    int height = target.height;

    int status = 0;
    bool running = true;
    bool resized = false;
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
            switch (event.type) {
                case ConfigureNotify:
                    if (event.xconfigure.window == target.window &&
                        (event.xconfigure.width != width || event.xconfigure.height != height)) {
                        width = event.xconfigure.width;
                        height = event.xconfigure.height;
                        resized = true;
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
                    if (role == Role::OwnWindow && static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow) {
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
            if (role == Role::OwnWindow) {
                std::fprintf(stderr, "brinewhistle: the X server refused a request; closing\n");
                status = 1;
            }
            running = false;
        }
        if (!running) break;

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
    return true;
}

bool checkVisual(Display* display, const Target& target) {
    if (visualTakesRasterPixels(display, target.visual, target.depth)) return true;
    std::fprintf(stderr, "brinewhistle: the window's visual is not 24-bit TrueColor (depth %d); cannot draw\n",
                 target.depth);
    return false;
}

}  // namespace

int runWindow(const PosixOptions& options, const SaverSettings& settings) {
    const std::unique_ptr<RasterFont> font = openFont(options);
    if (!font) return 2;
    Connection connection(1);
    Display* display = connection.display();
    if (!display) {
        std::fprintf(stderr, "brinewhistle: cannot open the X display '%s'\n", XDisplayName(nullptr));
        return 1;
    }
    const int screen = DefaultScreen(display);
    const int width = options.geometryGiven ? options.width : kDefaultWindowWidth;
    const int height = options.geometryGiven ? options.height : kDefaultWindowHeight;
    const ::Window window =
        XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), 0, BlackPixel(display, screen), BlackPixel(display, screen));

    XStoreName(display, window, "brinewhistle");
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const unsigned char title[] = "brinewhistle";
    XChangeProperty(display, window, netName, utf8, 8, PropModeReplace, title, sizeof title - 1);
    XClassHint classHint{const_cast<char*>("brinewhistle"), const_cast<char*>("Brinewhistle")};
    XSetClassHint(display, window, &classHint);
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &deleteWindow, 1);
    XSelectInput(display, window, KeyPressMask | StructureNotifyMask | ExposureMask);
    XMapWindow(display, window);

    Target target;
    if (!describe(display, window, target) || !checkVisual(display, target)) {
        XDestroyWindow(display, window);
        return 1;
    }
    const int status = runAquarium(connection, target, *font, settings, Role::OwnWindow);
    XDestroyWindow(display, window);
    XSync(display, False);
    return status;
}

int runHack(const PosixOptions& options, const SaverSettings& settings) {
    const HackWindowChoice choice = chooseHackWindow(std::getenv("XSCREENSAVER_WINDOW"), options);
    if (!choice.error.empty()) {
        std::fprintf(stderr, "%s\n", choice.error.c_str());
        return 2;
    }
    const std::unique_ptr<RasterFont> font = openFont(options);
    if (!font) return 2;
    // A display that goes away ends a hack as its window's end does: quietly.
    Connection connection(0);
    Display* display = connection.display();
    if (!display) {
        std::fprintf(stderr, "brinewhistle: cannot open the X display '%s'\n", XDisplayName(nullptr));
        return 1;
    }
    const ::Window window = choice.windowId ? static_cast<::Window>(*choice.windowId) : DefaultRootWindow(display);
    Target target;
    if (!describe(display, window, target)) {
        Connection::takeErrors();
        std::fprintf(stderr, "brinewhistle: there is no window 0x%lx on this display\n", window);
        return 1;
    }
    if (!checkVisual(display, target)) return 1;
    // Only the window's size and end, and when it needs repainting: no keys, no pointer,
    // so the saver that owns the window keeps them.
    XSelectInput(display, window, StructureNotifyMask | ExposureMask);
    return runAquarium(connection, target, *font, settings, Role::Hack);
}

}  // namespace bw::x11
