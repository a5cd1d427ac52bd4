#include "shell/idle/logind_lock.h"

#include <systemd/sd-bus.h>

namespace bw::idle {

bool lockSessionThroughLogind(std::string& error) {
    sd_bus* bus = nullptr;
    int status = sd_bus_open_system(&bus);
    if (status < 0) {
        error = "brinewhistle: cannot ask logind to lock the session: no system bus";
        return false;
    }
    // A logind that does not answer holds the saver's start only this long.
    sd_bus_set_method_call_timeout(bus, 5'000'000);
    sd_bus_error failure{};  // what SD_BUS_ERROR_NULL, a C compound literal, spells
    sd_bus_message* reply = nullptr;
    // "auto": the session this process belongs to, else its user's display session.
    status = sd_bus_call_method(bus, "org.freedesktop.login1", "/org/freedesktop/login1/session/auto",
                                "org.freedesktop.login1.Session", "Lock", &failure, &reply, "");
    if (status < 0) {
        error = std::string("brinewhistle: logind did not lock the session: ") +
                (failure.message ? failure.message : "no answer");
    }
    sd_bus_error_free(&failure);
    sd_bus_message_unref(reply);
    sd_bus_flush_close_unref(bus);
    return status >= 0;
}

}  // namespace bw::idle
