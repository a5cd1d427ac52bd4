// The idle saver on Wayland: one connection, kept while it waits (asleep: the compositor
// or GNOME's idle monitor wakes it) and while each saver shows.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "shell/idle/gnome_idle_monitor.h"
#include "shell/idle/gnome_watch.h"
#include "shell/idle/idle_source.h"
#include "shell/idle/idle_watch.h"
#include "shell/idle/logind_lock.h"
#include "shell/posix/font.h"
#include "shell/wayland/wayland_client.h"
#include "shell/wayland/wayland_idle.h"
#include "shell/wayland/wayland_saver.h"
#include "shell/wayland/wayland_showings.h"

namespace bw::wayland {

int runIdle(Client& client, const WaylandConfig& config) {
    const uint32_t idleMs = static_cast<uint32_t>(config.idleSeconds.value_or(1)) * 1000u;
    idle::IdleWatch watch;
    idle::IdleOffer offer{
        .onWayland = true,
        .notifierBuilt = idleNotifyBuilt(),
        .waylandNotifier = client.idleNotifier() != nullptr,
        .waylandSeat = client.seat() != nullptr,
        .busBuilt = idle::busBuilt(),
    };
    // The bus is asked only where the compositor has no notice of its own.
    std::unique_ptr<idle::GnomeIdleMonitor> gnome;
    if (!(offer.waylandNotifier && offer.waylandSeat)) {
        gnome = idle::GnomeIdleMonitor::open(idleMs, watch);
        offer.gnomeMonitor = gnome != nullptr;
    }
    const idle::IdleChoice choice = idle::chooseIdleSource(offer);
    if (!choice.source) {
        std::fprintf(stderr, "%s\n", choice.error.c_str());
        return 1;
    }
    if (choice.source != idle::IdleSource::GnomeMonitor) gnome.reset();

    const lock::LockPlan plan = lockPlanFor(client, config);
    if (plan.errorStatus != 0) return plan.errorStatus;
    const std::unique_ptr<RasterFont> font = posix::openFont(config.font);
    if (!font) return 2;
    int status = 0;
    const std::unique_ptr<lock::Unlocker> unlocker = unlockerFor(plan, status);
    if (status != 0) return status;

    Showings showings(client, *font, config, unlocker.get());
    const std::unique_ptr<IdleNotification> notification =
        choice.source == idle::IdleSource::WaylandNotifier ? watchIdle(client.idleNotifier(), client.seat(), idleMs, watch)
                                                           : nullptr;
    std::optional<idle::GnomeWatch> bus;
    if (gnome) bus.emplace(*gnome, showings.loop());
    const ShowMode mode = unlocker ? ShowMode::Lock : ShowMode::FullScreen;

    std::string error;
    while (!posix::SignalScope::quitRequested()) {
        showings.loop().followStops({});
        if (bus && !bus->serve(error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        switch (watch.take()) {
            case idle::IdleAction::Show:
                // The desktop's own lock first, so it is there under the saver.
                if (plan.method == lock::LockMethod::Logind && !idle::lockSessionThroughLogind(error)) {
                    std::fprintf(stderr, "%s\n", error.c_str());
                }
                status = showings.show(mode);
                watch.saverEnded();
                if (status != 0) return status;
                continue;
            case idle::IdleAction::Rearm: gnome->rearm(); continue;
            case idle::IdleAction::None: break;
        }
        // Asleep until the compositor or the bus says something, or a signal comes.
        if (!showings.connection().pump(-1, true)) {
            sayConnectionLost(client);
            return 1;
        }
    }
    return 0;
}

}  // namespace bw::wayland
