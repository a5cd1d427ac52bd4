/*
 * Connects to the user's session bus, asks GNOME's idle monitor for a watch, and turns the bus
 * signals into idled, resumed and inhibited calls on an IdleEvents. After set-up the caller's loop
 * polls fd() for events() with timeoutMs() and then calls process(), which dispatches the two
 * signal handlers. The handlers compare a fired watch's id with the stored ones and keep the
 * inhibited state, which decides whether an idle moment also needs a watch for the next input.
 * Requests to the monitor are blocking calls, bounded by a timeout.
 */
#include "shell/idle/gnome_idle_monitor.h"

#include <poll.h>
#include <systemd/sd-bus.h>
#include <time.h>

#include <algorithm>
#include <cstring>

namespace bw::idle {
namespace {

constexpr const char* kMonitorService = "org.gnome.Mutter.IdleMonitor";
constexpr const char* kMonitorPath = "/org/gnome/Mutter/IdleMonitor/Core";
constexpr const char* kMonitorInterface = "org.gnome.Mutter.IdleMonitor";
constexpr const char* kSessionService = "org.gnome.SessionManager";
constexpr const char* kSessionPath = "/org/gnome/SessionManager";
constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";
// GSM_INHIBITOR_FLAG_IDLE: an inhibitor that keeps the session from going idle.
constexpr uint32_t kInhibitIdle = 8;
// A monitor that does not answer holds the program only this long (set-up and re-arming).
constexpr uint64_t kCallTimeoutUs = 5'000'000;

// Owns the bus connection and both match slots. The slots carry this object's address as callback
// data, so it must not move while they exist, and the IdleEvents must outlive it.
class SdBusMonitor : public GnomeIdleMonitor {
public:
    SdBusMonitor(sd_bus* bus, uint64_t idleMs, IdleEvents& events) : bus_(bus), idleMs_(idleMs), events_(events) {}
    ~SdBusMonitor() override {
        // The slots go before the bus, so no handler can be called on an object being destroyed.
        // Either may still be null if start() stopped early, which sd-bus accepts.
        sd_bus_slot_unref(watchSlot_);
        sd_bus_slot_unref(sessionSlot_);
        sd_bus_flush_close_unref(bus_);
    }

    // False means that the monitor cannot be used: the signal match or the first idle watch
    // failed. Trouble with the session manager is not a failure.
    bool start() {
        sd_bus_set_method_call_timeout(bus_, kCallTimeoutUs);
        // No sender in the matches: a well-known name cannot be told from a message's
        // unique sender here; the path and interface say whose it is.
        if (sd_bus_match_signal(bus_, &watchSlot_, nullptr, kMonitorPath, kMonitorInterface, "WatchFired",
                                &SdBusMonitor::onWatchFired, this) < 0) {
            return false;
        }
        if (!addIdleWatch()) return false;
        // Without a GNOME session manager there are no session inhibitors: nothing held.
        if (sd_bus_match_signal(bus_, &sessionSlot_, nullptr, kSessionPath, kPropertiesInterface, "PropertiesChanged",
                                &SdBusMonitor::onSessionChanged, this) >= 0) {
            uint32_t actions = 0;
            sd_bus_error failure{};  // what SD_BUS_ERROR_NULL, a C compound literal, spells
            if (sd_bus_get_property_trivial(bus_, kSessionService, kSessionPath, kSessionService, "InhibitedActions",
                                            &failure, 'u', &actions) >= 0) {
                // This can call events.inhibited(true) while open() is still running, before the
                // caller holds the monitor.
                setInhibited((actions & kInhibitIdle) != 0);
            }
            sd_bus_error_free(&failure);
        }
        return true;
    }

    int fd() const override { return sd_bus_get_fd(bus_); }
    short events() const override {
        const int wanted = sd_bus_get_events(bus_);
        // An error or an empty set falls back to waiting for input, so a broken connection still
        // gets noticed by the poll.
        return static_cast<short>(wanted > 0 ? wanted : POLLIN);
    }
    int timeoutMs() const override {
        uint64_t deadline = 0;
        // sd-bus gives an absolute CLOCK_MONOTONIC time in microseconds, with UINT64_MAX for no
        // deadline; poll wants relative milliseconds, with -1 for none.
        if (sd_bus_get_timeout(bus_, &deadline) < 0 || deadline == UINT64_MAX) return -1;
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const uint64_t nowUs = static_cast<uint64_t>(now.tv_sec) * 1'000'000 + static_cast<uint64_t>(now.tv_nsec) / 1000;
        if (deadline <= nowUs) return 0;
        // Rounded up so that the loop does not wake just before the deadline and spin: 1500
        // microseconds left gives 2 ms. The cap of a minute keeps the value within int, and waking
        // early merely leads to another wait.
        return static_cast<int>(std::min<uint64_t>((deadline - nowUs + 999) / 1000, 60'000));
    }

    bool process(std::string& error) override {
        // Each sd_bus_process call does a limited piece of work, so it is repeated until it
        // reports nothing left. Messages already read into sd-bus's own queue no longer make the
        // descriptor readable, and stopping early could leave them waiting.
        for (;;) {
            const int status = sd_bus_process(bus_, nullptr);
            if (status == 0) return true;
            if (status < 0) {
                error = std::string("brinewhistle: lost the session bus, and with it GNOME's idle monitor: ") +
                        std::strerror(-status);
                return false;
            }
        }
    }

    void rearm() override {
        if (idleWatch_ != 0) {
            sd_bus_call_method(bus_, kMonitorService, kMonitorPath, kMonitorInterface, "RemoveWatch", nullptr,
                               nullptr, "u", idleWatch_);
            // The id is forgotten even if the removal failed, so a late signal from the old watch
            // matches nothing.
            idleWatch_ = 0;
        }
        addIdleWatch();
    }

private:
    // Stores the new watch's id in idleWatch_. The reply is read only when the call succeeded, and
    // releasing a null reply is harmless.
    bool addIdleWatch() {
        sd_bus_message* reply = nullptr;
        const bool added = sd_bus_call_method(bus_, kMonitorService, kMonitorPath, kMonitorInterface, "AddIdleWatch",
                                              nullptr, &reply, "t", idleMs_) >= 0 &&
                           sd_bus_message_read(reply, "u", &idleWatch_) >= 0;
        sd_bus_message_unref(reply);
        return added;
    }
    // A one-shot watch for the next input, asked for while an idle moment is held back.
    void watchForInput() {
        // One pending watch is enough, and there is room for only one id.
        if (activeWatch_ != 0) return;
        sd_bus_message* reply = nullptr;
        if (sd_bus_call_method(bus_, kMonitorService, kMonitorPath, kMonitorInterface, "AddUserActiveWatch", nullptr,
                               &reply, "") >= 0) {
            sd_bus_message_read(reply, "u", &activeWatch_);
        }
        sd_bus_message_unref(reply);
    }
    void setInhibited(bool on) {
        // Only changes are reported. As the state starts out false, a session without an idle
        // inhibitor causes no call at start.
        if (on == inhibited_) return;
        inhibited_ = on;
        events_.inhibited(on);
    }

    static int onWatchFired(sd_bus_message* message, void* data, sd_bus_error*) {
        auto* self = static_cast<SdBusMonitor*>(data);
        uint32_t id = 0;
        // Zero marks "no watch" in both id fields, so a signal carrying it must not reach the
        // comparisons. The signal goes to every listener, and ids of other programs' watches match
        // neither field.
        if (sd_bus_message_read(message, "u", &id) < 0 || id == 0) return 0;
        if (id == self->idleWatch_) {
            // The idle moment is reported even while inhibited. The extra watch is what later
            // leads to resumed(), so that call follows only idle moments that came during an
            // inhibitor.
            if (self->inhibited_) self->watchForInput();
            self->events_.idled();
        } else if (id == self->activeWatch_) {
            // User-active watches fire once and are gone.
            self->activeWatch_ = 0;
            self->events_.resumed();
        }
        return 0;
    }

    static int onSessionChanged(sd_bus_message* message, void* data, sd_bus_error*) {
        auto* self = static_cast<SdBusMonitor*>(data);
        const char* interface = nullptr;
        // PropertiesChanged names the interface first and then an array of name and variant pairs;
        // changes to other interfaces at this path are ignored.
        if (sd_bus_message_read(message, "s", &interface) < 0 || !interface ||
            std::strcmp(interface, kSessionService) != 0 || sd_bus_message_enter_container(message, 'a', "{sv}") < 0) {
            return 0;
        }
        while (sd_bus_message_enter_container(message, 'e', "sv") > 0) {
            const char* name = nullptr;
            uint32_t actions = 0;
            if (sd_bus_message_read(message, "s", &name) < 0) return 0;
            if (name && std::strcmp(name, "InhibitedActions") == 0 && sd_bus_message_read(message, "v", "u", &actions) >= 0) {
                // Other inhibitor flags may be set in the same number, so only the idle bit is
                // tested: 12 counts as inhibited, 4 does not.
                self->setInhibited((actions & kInhibitIdle) != 0);
            } else if (sd_bus_message_skip(message, "v") < 0) {
                return 0;
            }
            sd_bus_message_exit_container(message);
        }
        return 0;
    }

    sd_bus* bus_;
    uint64_t idleMs_;
    IdleEvents& events_;
    sd_bus_slot* watchSlot_ = nullptr;
    sd_bus_slot* sessionSlot_ = nullptr;
    uint32_t idleWatch_ = 0;
    uint32_t activeWatch_ = 0;
    bool inhibited_ = false;
};

}  // namespace

bool busBuilt() { return true; }

std::unique_ptr<GnomeIdleMonitor> GnomeIdleMonitor::open(uint64_t idleMs, IdleEvents& events) {
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) return nullptr;
    auto monitor = std::make_unique<SdBusMonitor>(bus, idleMs, events);
    // On failure the unique_ptr destroys the monitor, which also closes the bus it took over.
    if (!monitor->start()) return nullptr;
    return monitor;
}

}  // namespace bw::idle
