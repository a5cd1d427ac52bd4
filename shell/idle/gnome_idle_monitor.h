// GNOME's idle notice: mutter's org.gnome.Mutter.IdleMonitor on the session bus, with an
// idle watch it fires itself (no polling), and GNOME's session inhibitors
// (org.gnome.SessionManager's InhibitedActions: a video player's "idle" inhibitor) read
// as they change. sd-bus speaks D-Bus here: libsystemd (or elogind's) is on every system
// that runs logind, and its connection is one descriptor with a deadline, which the
// program's one event loop waits on as on any other; GDBus would want a GLib main loop of
// its own. Built only where libsystemd's headers are (see shell/idle/CMakeLists.txt).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "shell/idle/idle_events.h"

namespace bw::idle {

// Whether this build speaks D-Bus at all.
bool busBuilt();

class GnomeIdleMonitor {
public:
    // Watches the session bus for idleMs without input. Null when there is no session bus
    // or no GNOME idle monitor on it.
    static std::unique_ptr<GnomeIdleMonitor> open(uint64_t idleMs, IdleEvents& events);
    virtual ~GnomeIdleMonitor() = default;

    // For the event loop: the bus's descriptor, the poll events it waits for, and the
    // milliseconds until its next deadline (-1: none; there is none while it waits idle).
    virtual int fd() const = 0;
    virtual short events() const = 0;
    virtual int timeoutMs() const = 0;
    // Reads and handles what came, reporting to the events. False, with one line in
    // error, when the bus connection is lost.
    virtual bool process(std::string& error) = 0;
    // Replaces the idle watch with a fresh one, counting from now.
    virtual void rearm() = 0;
};

}  // namespace bw::idle
