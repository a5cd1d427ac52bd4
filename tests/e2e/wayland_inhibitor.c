// What a video player does for the end-to-end tests of the idle saver: a window of its own,
// shown, with an idle inhibitor (zwp_idle_inhibitor_v1) on its surface, held until its
// standard input closes or it is ended. Prints "ready" once the window has its first
// buffer on screen and the inhibitor is made.
#define _GNU_SOURCE
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include "idle-inhibit-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

enum { kWidth = 320, kHeight = 240 };

// Filled in by global() while main waits in its first roundtrip. One that stays null was not
// advertised by the compositor, and main gives up then.
static struct wl_compositor* compositor;
static struct wl_shm* shm;
static struct xdg_wm_base* wm_base;
static struct zwp_idle_inhibit_manager_v1* inhibit_manager;
// Set by the first configure event. main may not attach a buffer before that: xdg-shell makes it a
// protocol error.
static int configured;

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    (void)data;
    (void)version;
    // Globals come in no fixed order and are matched by interface name. Binding version 1 keeps
    // later events out, so the listeners below need only the version 1 handlers.
    if (strcmp(interface, wl_compositor_interface.name) == 0) {
        compositor = wl_registry_bind(registry, name, &wl_compositor_interface, 1);
    } else if (strcmp(interface, wl_shm_interface.name) == 0) {
        shm = wl_registry_bind(registry, name, &wl_shm_interface, 1);
    } else if (strcmp(interface, xdg_wm_base_interface.name) == 0) {
        wm_base = wl_registry_bind(registry, name, &xdg_wm_base_interface, 1);
    } else if (strcmp(interface, zwp_idle_inhibit_manager_v1_interface.name) == 0) {
        inhibit_manager = wl_registry_bind(registry, name, &zwp_idle_inhibit_manager_v1_interface, 1);
    }
}

static void global_remove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {global, global_remove};

static void ping(void* data, struct xdg_wm_base* base, uint32_t serial) {
    (void)data;
    // A client that leaves pings unanswered may be treated as hung, so main keeps dispatching
    // events even while it only waits for its input to close.
    xdg_wm_base_pong(base, serial);
}

static const struct xdg_wm_base_listener wm_base_listener = {ping};

static void surface_configure(void* data, struct xdg_surface* surface, uint32_t serial) {
    (void)data;
    xdg_surface_ack_configure(surface, serial);
    configured = 1;
}

static const struct xdg_surface_listener surface_listener = {surface_configure};

static void toplevel_configure(void* data, struct xdg_toplevel* toplevel, int32_t w, int32_t h, struct wl_array* s) {
    (void)data, (void)toplevel, (void)w, (void)h, (void)s;
}

// A close request is ignored on purpose of the loop in main: the window and its inhibitor last
// until standard input closes or the connection fails.
static void toplevel_close(void* data, struct xdg_toplevel* toplevel) {
    (void)data;
    (void)toplevel;
}

static const struct xdg_toplevel_listener toplevel_listener = {toplevel_configure, toplevel_close};

// A grey buffer of the window's size.
static struct wl_buffer* grey_buffer(void) {
    // Four bytes a pixel: 320 * 4 = 1280 bytes a row, and 1280 * 240 = 307200 bytes in all.
    const int stride = kWidth * 4, size = stride * kHeight;
    const int fd = memfd_create("inhibitor", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) != 0) return NULL;
    void* pixels = mmap(NULL, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) return NULL;
    // The same byte in all three colour channels gives grey, so the channel order does not matter;
    // the fourth byte is ignored in XRGB8888.
    memset(pixels, 0x80, size);
    munmap(pixels, size);
    struct wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
    struct wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, kWidth, kHeight, stride, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive on the compositor's side, and libwayland duplicated
    // the descriptor when the request was queued, so pool and descriptor can both go here.
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

int main(void) {
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "wayland_inhibitor: cannot connect to the compositor\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (!compositor || !shm || !wm_base || !inhibit_manager) {
        fprintf(stderr, "wayland_inhibitor: the compositor lacks wl_compositor, wl_shm, xdg_wm_base or "
                        "zwp_idle_inhibit_manager_v1\n");
        return 1;
    }
    xdg_wm_base_add_listener(wm_base, &wm_base_listener, NULL);
    struct wl_surface* surface = wl_compositor_create_surface(compositor);
    struct xdg_surface* xdg = xdg_wm_base_get_xdg_surface(wm_base, surface);
    xdg_surface_add_listener(xdg, &surface_listener, NULL);
    struct xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdg);
    xdg_toplevel_add_listener(toplevel, &toplevel_listener, NULL);
    xdg_toplevel_set_title(toplevel, "inhibitor");
    // A first commit without a buffer asks the compositor for the configure event that the loop
    // below waits for.
    wl_surface_commit(surface);
    while (!configured && wl_display_dispatch(display) >= 0) {
    }
    struct wl_buffer* buffer = grey_buffer();
    if (!buffer) {
        fprintf(stderr, "wayland_inhibitor: no buffer\n");
        return 1;
    }
    wl_surface_attach(surface, buffer, 0, 0);
    wl_surface_damage(surface, 0, 0, kWidth, kHeight);
    // Made before the commit that maps the window, so the surface has its inhibitor from the
    // moment it is shown.
    zwp_idle_inhibit_manager_v1_create_inhibitor(inhibit_manager, surface);
    wl_surface_commit(surface);
    // The roundtrip returns once the compositor has handled the requests above, so a test that
    // reads "ready" need not wait further for them.
    wl_display_roundtrip(display);
    printf("ready\n");
    fflush(stdout);
    // Until standard input closes, answering the compositor's pings meanwhile.
    struct pollfd waits[2] = {{wl_display_get_fd(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    for (;;) {
        // Pongs and acks queued by the last dispatch are still in the client's buffer; sleeping in
        // poll without sending them would leave the compositor waiting.
        wl_display_flush(display);
        if (poll(waits, 2, -1) < 0) break;
        if (waits[1].revents) {
            char byte;
            // Bytes that arrive are dropped. A closed pipe also wakes poll, with POLLHUP, and read
            // then returns 0, which ends the loop.
            if (read(STDIN_FILENO, &byte, 1) <= 0) break;
        }
        if (waits[0].revents && wl_display_dispatch(display) < 0) break;
    }
    wl_display_disconnect(display);
    return 0;
}
