// A small X11 client for the end-to-end tests of the window and the hack:
//   x11_probe make WxH SECONDS  makes a mapped window, prints its id (0x...), destroys it
//                               after SECONDS and exits a second later
//   x11_probe delete ID         asks a window to close as a window manager does
//                               (WM_DELETE_WINDOW)
//   x11_probe masks ID          prints the event masks all clients selected on a window
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: x11_probe make WxH SECONDS | delete ID | masks ID\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x11_probe: no display\n");
        return 1;
    }
    const char* command = argv[1];
    if (std::strcmp(command, "make") == 0 && argc == 4) {
        unsigned width = 0, height = 0;
        if (std::sscanf(argv[2], "%ux%u", &width, &height) != 2) return 2;
        const int screen = DefaultScreen(display);
        const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, width, height, 0,
                                                  BlackPixel(display, screen), BlackPixel(display, screen));
        XStoreName(display, window, "x11_probe");
        XMapWindow(display, window);
        XSync(display, False);
        std::printf("0x%lx\n", window);
        std::fflush(stdout);
        ::sleep(static_cast<unsigned>(std::atoi(argv[3])));
        XDestroyWindow(display, window);
        XSync(display, False);
        ::sleep(1);
    } else if (std::strcmp(command, "delete") == 0) {
        const Window window = std::strtoul(argv[2], nullptr, 0);
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
        XSync(display, False);
    } else if (std::strcmp(command, "masks") == 0) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, std::strtoul(argv[2], nullptr, 0), &attributes)) return 1;
        std::printf("0x%lx\n", attributes.all_event_masks);
    } else {
        return 2;
    }
    XCloseDisplay(display);
    return 0;
}
