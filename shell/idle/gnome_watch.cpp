#include "shell/idle/gnome_watch.h"

#include <poll.h>

namespace bw::idle {

GnomeWatch::GnomeWatch(GnomeIdleMonitor& monitor, posix::EventLoop& loop) : monitor_(monitor), loop_(loop) {
    watch_ = loop_.watch(monitor_.fd(), POLLIN, [this](short) { process(); });
}

void GnomeWatch::process() {
    if (broken_ || monitor_.process(error_)) return;
    broken_ = true;
    // A hung-up descriptor would wake every wait from now on.
    loop_.ignore(watch_);
}

bool GnomeWatch::serve(std::string& error) {
    process();
    if (broken_) error = error_;
    return !broken_;
}

}  // namespace bw::idle
