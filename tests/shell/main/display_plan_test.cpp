/*
 * Checks the choice of display server as a pure decision: planDisplayServers gets what is built
 * in, what the environment offers and what the user forced, and returns the servers to try in
 * order, or an error with its exit status. No connection is made, so every combination can be
 * written as a table row. parseDisplayServer, which reads the name a user gives, is checked by
 * itself.
 */
#include "shell/main/display_plan.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace bw::main {
namespace {

using enum DisplayServer;

TEST(DisplayServer, TriesWaylandWhenOfferedThenX11AndRefusesWhatIsNotBuilt) {
    // built: W = Wayland, X = X11; offered: s = WAYLAND_SOCKET, w = WAYLAND_DISPLAY, x = DISPLAY.
    struct Case {
        const char* name;
        std::optional<DisplayServer> forced;
        // The five flags stand in the order W, X, s, w, x of the legend above.
        DisplayOffer offer;
        std::vector<DisplayServer> tries;
        // 2 when the build lacks the server asked for, or has none at all; 1 when the environment
        // offers nothing the build can use; 0 whenever there is a server to try.
        int errorStatus;
        // A part of the error, looked for only when errorStatus is not 0.
        const char* mentions;
    };
    const Case cases[] = {
        {"WX w x", {}, {true, true, false, true, true}, {Wayland, X11}, 0, ""},
        {"WX s", {}, {true, true, true, false, false}, {Wayland}, 0, ""},
        {"WX s x", {}, {true, true, true, false, true}, {Wayland, X11}, 0, ""},
        // No WAYLAND_DISPLAY: a stray wayland-0 of another session is not tried.
        {"WX x", {}, {true, true, false, false, true}, {X11}, 0, ""},
        {"WX none", {}, {true, true, false, false, false}, {}, 1, "neither WAYLAND_DISPLAY nor DISPLAY"},
        {"W x", {}, {true, false, false, false, true}, {}, 1, "WAYLAND_DISPLAY is not set"},
        {"X w", {}, {false, true, false, true, false}, {}, 1, "DISPLAY is not set"},
        {"X w x", {}, {false, true, false, true, true}, {X11}, 0, ""},
        {"nothing built", {}, {false, false, true, true, true}, {}, 2, "no X11 or Wayland support"},
        {"nothing built, wayland", Wayland, {false, false, true, true, true}, {}, 2, "no Wayland support"},
        // Forced: only that one, whatever the environment says.
        {"WX w x, wayland", Wayland, {true, true, false, true, true}, {Wayland}, 0, ""},
        {"WX x, wayland", Wayland, {true, true, false, false, true}, {Wayland}, 0, ""},
        {"WX w x, x11", X11, {true, true, false, true, true}, {X11}, 0, ""},
        {"WX w, x11", X11, {true, true, false, true, false}, {X11}, 0, ""},
        {"X w, wayland", Wayland, {false, true, false, true, false}, {}, 2, "no Wayland support"},
        {"W x, x11", X11, {true, false, false, false, true}, {}, 2, "no X11 support"},
    };
    for (const Case& c : cases) {
        const DisplayPlan plan = planDisplayServers(c.forced, c.offer);
        EXPECT_EQ(plan.tries, c.tries) << c.name;
        EXPECT_EQ(plan.errorStatus, c.errorStatus) << c.name;
        if (c.errorStatus == 0) {
            EXPECT_EQ(plan.error, "") << c.name;
        } else {
            EXPECT_EQ(plan.error.rfind("brinewhistle: ", 0), 0u) << c.name;
            EXPECT_NE(plan.error.find(c.mentions), std::string::npos) << c.name << ": " << plan.error;
        }
    }
}

TEST(DisplayServer, ReadsOnlyTheTwoNames) {
    EXPECT_EQ(parseDisplayServer("wayland"), Wayland);
    EXPECT_EQ(parseDisplayServer("x11"), X11);
    // The match is exact: case counts, and so does a trailing blank.
    for (const char* text : {"", "X11", "Wayland", "x", "wayland ", "xwayland"}) {
        EXPECT_EQ(parseDisplayServer(text), std::nullopt) << text;
    }
}

}  // namespace
}  // namespace bw::main
