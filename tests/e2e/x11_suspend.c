// What a video player does to the X server's screen saver, for the idle saver's tests:
// XScreenSaverSuspend for as long as it runs, until its standard input closes. Prints
// "ready" once the server has the request.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <stdio.h>
#include <unistd.h>

int main(void) {
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "x11_suspend: cannot open the display\n");
        return 1;
    }
    XScreenSaverSuspend(display, True);
    XSync(display, False);
    printf("ready\n");
    fflush(stdout);
    char byte;
    while (read(STDIN_FILENO, &byte, 1) > 0) {
    }
    XCloseDisplay(display);
    return 0;
}
