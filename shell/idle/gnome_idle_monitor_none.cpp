// Built without libsystemd's headers: there is no GNOME idle monitor to ask.
#include "shell/idle/gnome_idle_monitor.h"

namespace bw::idle {

bool busBuilt() { return false; }

std::unique_ptr<GnomeIdleMonitor> GnomeIdleMonitor::open(uint64_t, IdleEvents&) { return nullptr; }

}  // namespace bw::idle
