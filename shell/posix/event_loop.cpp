/*
 * Polls a set of descriptors together with the caught signals and runs the handlers of the ready
 * ones. A watch is an index shared by two parallel vectors, and entries are never removed, so it
 * stays valid. Signals only end the wait; followStops acts on stops and continues afterwards.
 */
#include "shell/posix/event_loop.h"

#include <cerrno>
#include <chrono>
#include <span>
#include <utility>

namespace bw::posix {

double monotonicMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

size_t EventLoop::watch(int fd, short events, Handler handler) {
    descriptors_.push_back(pollfd{fd, events, 0});
    handlers_.push_back(std::move(handler));
    return descriptors_.size() - 1;
}

void EventLoop::setEvents(size_t watch, short events) { descriptors_.at(watch).events = events; }

// poll passes over a negative descriptor.
void EventLoop::ignore(size_t watch) { descriptors_.at(watch).fd = -1; }

bool EventLoop::wait(int timeoutMs) {
    const int ready = signals_.wait(std::span<pollfd>(descriptors_), timeoutMs);
    // An interrupted wait counts as success, and no handler runs.
    if (ready < 0) return errno == EINTR;
    // Zero means the timeout passed, so the scan is skipped.
    for (size_t i = 0; ready > 0 && i < descriptors_.size(); ++i) {
        if (descriptors_[i].revents != 0 && handlers_[i]) handlers_[i](descriptors_[i].revents);
    }
    return true;
}

void EventLoop::followStops(const StopHooks& hooks) {
    if (SignalScope::takeStop()) {
        if (hooks.beforeStop) hooks.beforeStop();
        signals_.stopSelf();
        if (hooks.afterStop) hooks.afterStop();
        if (hooks.continued) hooks.continued();
    }
    if (SignalScope::takeContinue() && hooks.continued) hooks.continued();
}

}  // namespace bw::posix
