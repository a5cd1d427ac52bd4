/*
 * Checks which idle source is chosen from what the session and the build offer, and what the error
 * says when none fits. chooseIdleSource gets all its facts in an IdleOffer, so the tests describe
 * desktops by hand and need no display or bus. The order is the compositor's notifier, then
 * GNOME's monitor, then the X server's extension, the last only outside Wayland.
 */
#include "shell/idle/idle_source.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace bw::idle {
namespace {

TEST(IdleSource, TakesTheFirstOfCompositorGnomeAndXServer) {
    struct Case {
        std::string name;
        IdleOffer offer;
        std::optional<IdleSource> source;
        std::string saysMissing;  // in the one line when there is no source
    };
    // The notifier is usable only with all of these: support in the build, the protocol in the
    // compositor, and a seat. The offers below are mostly copies with one field changed, so each
    // row shows what that field decides.
    const IdleOffer sway{.onWayland = true, .notifierBuilt = true, .waylandNotifier = true, .waylandSeat = true,
                         .busBuilt = true};
    IdleOffer swayWithGnome = sway;
    swayWithGnome.gnomeMonitor = true;
    const IdleOffer mutter{.onWayland = true, .notifierBuilt = true, .busBuilt = true, .gnomeMonitor = true};
    const IdleOffer weston{.onWayland = true, .notifierBuilt = true, .busBuilt = true};
    IdleOffer seatless = weston;
    seatless.waylandNotifier = true;
    IdleOffer oldBuild = weston;
    oldBuild.notifierBuilt = false;
    IdleOffer noBus = weston;
    noBus.busBuilt = false;
    const IdleOffer xvfb{.busBuilt = true, .x11ScreenSaver = true};
    IdleOffer gnomeOnX11 = xvfb;
    gnomeOnX11.gnomeMonitor = true;
    const IdleOffer bareX{.busBuilt = true};
    IdleOffer xwayland = weston;
    xwayland.x11ScreenSaver = true;
    // The errors differ by what is lacking: a seat, the protocol in the build, D-Bus in the build,
    // or any source at all.
    const Case cases[] = {
        {"sway: its notifier", sway, IdleSource::WaylandNotifier, ""},
        {"the compositor's notifier before GNOME's", swayWithGnome, IdleSource::WaylandNotifier, ""},
        {"mutter: GNOME's idle monitor", mutter, IdleSource::GnomeMonitor, ""},
        {"GNOME on X11: its idle monitor before the X server's", gnomeOnX11, IdleSource::GnomeMonitor, ""},
        {"an X server alone: MIT-SCREEN-SAVER", xvfb, IdleSource::X11ScreenSaver, ""},
        // Xwayland's screen saver counts only the input of X clients.
        {"on Wayland, never the X server's", xwayland, std::nullopt, "there is neither"},
        {"weston: nothing", weston, std::nullopt, "ext_idle_notifier_v1 or GNOME's org.gnome.Mutter.IdleMonitor"},
        {"a notifier without a seat", seatless, std::nullopt, "offers ext_idle_notifier_v1 but no seat"},
        {"a build without the protocol", oldBuild, std::nullopt, "this build lacks that protocol"},
        {"a build without D-Bus", noBus, std::nullopt, "this build has none"},
        {"a bare X server", bareX, std::nullopt, "MIT-SCREEN-SAVER extension; there is neither"},
    };
    for (const Case& c : cases) {
        const IdleChoice choice = chooseIdleSource(c.offer);
        EXPECT_EQ(choice.source, c.source) << c.name;
        if (c.source) {
            // A chosen source must come with no error text. Searching for the empty saysMissing
            // would prove nothing, since an empty string is found in any text.
            EXPECT_EQ(choice.error, "") << c.name;
        } else {
            EXPECT_NE(choice.error.find(c.saysMissing), std::string::npos) << c.name << ": " << choice.error;
            EXPECT_EQ(choice.error.find('\n'), std::string::npos) << c.name;
            EXPECT_EQ(choice.error.rfind("brinewhistle: --idle needs ", 0), 0u) << c.name;
        }
    }
}

}  // namespace
}  // namespace bw::idle
