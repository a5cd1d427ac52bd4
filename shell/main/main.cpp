// The Linux program, the composition root: reads the command line and the settings once,
// and runs the one front end they ask for with a config of its own: the aquarium in a
// terminal, a Wayland or X11 window, over every screen, as a live wallpaper or in an
// XScreenSaver hack's window, a printed picture, a PNG picture, or the gallery.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bw_frontends.h"
#include "bw_version.h"
#include "display/terminal/terminal_encoder.h"
#include "shell/common/ini_settings.h"
#include "shell/main/display_plan.h"
#include "shell/main/options.h"
#include "shell/pictures/pictures.h"
#include "shell/posix/settings_file.h"
#include "shell/posix/signal_flags.h"
#include "shell/posix/write_all.h"
#include "shell/terminal/terminal_saver.h"
#include "shell/wayland/wayland_saver.h"
#include "shell/x11/x11_saver.h"

namespace bw::main {
namespace {

using posix::SignalScope;

// A window or hack asked to quit by a signal ends by that signal, as the terminal saver
// does, once its window is put away; otherwise with its own status.
int endedBySignalOr(int status) {
    if (const int signal = SignalScope::quitSignal()) SignalScope::endBySignal(signal);
    return status;
}

// SIGTERM and SIGINT are the normal end of what has no other (a background) and how a
// session or lock screen puts a saver away: status 0. Any other signal ends it as it ends
// the windows. (A build with neither window system names it only in discarded branches.)
[[maybe_unused]] int endedAsPutAway(int status) {
    const int signal = SignalScope::quitSignal();
    if (signal == SIGTERM || signal == SIGINT) return status;
    return endedBySignalOr(status);
}

common::SaverSettings storedSettings() {
    std::vector<std::string> warnings;
    const common::SaverSettings settings =
        posix::loadSettingsFile(common::settingsFilePath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")), warnings);
    for (const std::string& warning : warnings) std::fprintf(stderr, "%s\n", warning.c_str());
    return settings;
}

bool environmentSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

bool windowMode(RunMode mode) {
    return mode == RunMode::Window || mode == RunMode::FullScreen || mode == RunMode::Wallpaper;
}

pictures::Still stillOf(const ProgramOptions& options, const common::SaverSettings& settings) {
    return pictures::Still{.settings = settings, .seed = options.seed, .ticks = options.ticks};
}

// What the X11 and Wayland configs both take from the command line.
template <typename WindowConfig>
[[maybe_unused]] WindowConfig windowConfig(const ProgramOptions& options, const common::SaverSettings& settings) {
    WindowConfig config;
    config.settings = settings;
    config.seed = options.seed;
    if (options.font) config.font = *options.font;
    config.dpi = options.dpi;
    if (options.geometryGiven) {
        config.width = options.width;
        config.height = options.height;
    }
    return config;
}

// The hack of a build made without the X11 development files. (Only a discarded branch
// names it in a build with X11.)
[[maybe_unused]] int noWindowSystem(std::string_view option) {
    std::fprintf(stderr, "brinewhistle: %.*s needs X11, and this build has no X11 support\n",
                 static_cast<int>(option.size()), option.data());
    return 2;
}

int runOnWayland([[maybe_unused]] const ProgramOptions& options, [[maybe_unused]] const common::SaverSettings& settings,
                 [[maybe_unused]] std::string& error, [[maybe_unused]] bool& connected) {
    if constexpr (kHaveWayland) {
        int status = 1;
        {
            const std::shared_ptr<wayland::Client> client = wayland::connect(error);
            connected = client != nullptr;
            if (!client) return 1;
            const auto config = windowConfig<wayland::WaylandConfig>(options, settings);
            switch (options.mode) {
                case RunMode::Window: status = wayland::runWindow(*client, config); break;
                case RunMode::FullScreen: status = wayland::runFullScreen(*client, config); break;
                default: status = wayland::runWallpaper(*client, config); break;
            }
        }
        // Every Wayland mode, once the connection is closed.
        return endedAsPutAway(status);
    }
    return 1;
}

// waylandFailure: why Wayland, tried first, could not be used (empty when it was not).
int runOnX11([[maybe_unused]] const ProgramOptions& options, [[maybe_unused]] const common::SaverSettings& settings,
             [[maybe_unused]] const std::string& waylandFailure) {
    if constexpr (kHaveX11) {
        auto config = windowConfig<x11::X11Config>(options, settings);
        config.waylandFailure = waylandFailure;
        switch (options.mode) {
            case RunMode::Window: return endedBySignalOr(x11::runWindow(config));
            case RunMode::FullScreen: return endedBySignalOr(x11::runFullScreen(config));
            default: return endedAsPutAway(x11::runWallpaper(config));
        }
    }
    return 1;
}

// --window, --fullscreen and --wallpaper: on Wayland when a connection can be made,
// else on X11, following the plan.
int runWindowMode(const ProgramOptions& options, const common::SaverSettings& settings, const DisplayPlan& plan) {
    std::string waylandError;
    for (const DisplayServer server : plan.tries) {
        if (server == DisplayServer::X11) return runOnX11(options, settings, waylandError);
        bool connected = false;
        const int status = runOnWayland(options, settings, waylandError, connected);
        if (connected) return status;
        // No compositor answers: X11 next, when the environment offers it.
    }
    std::fprintf(stderr, "%s\n", waylandError.c_str());
    return 1;
}

int runHack([[maybe_unused]] const ProgramOptions& options, [[maybe_unused]] const common::SaverSettings& settings) {
    if constexpr (!kHaveX11) return noWindowSystem("--root");
    const HackWindowChoice choice = chooseHackWindow(std::getenv("XSCREENSAVER_WINDOW"), options);
    if (!choice.error.empty()) {
        std::fprintf(stderr, "%s\n", choice.error.c_str());
        return 2;
    }
    if constexpr (kHaveX11) {
        auto config = windowConfig<x11::X11Config>(options, settings);
        config.hackWindow = choice.windowId;
        return endedBySignalOr(x11::runHack(config));
    }
    return 2;
}

int run(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const ParsedOptions parsed = parseOptions(arguments);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "%s\n", parsed.error.c_str());
        return 2;
    }
    const ProgramOptions& options = parsed.options;
    // Printing into a closed pipe ends with EPIPE from write, not with a signal. The
    // terminal saver keeps the SIGPIPE it was given: it restores the terminal and ends by it.
    if (options.mode != RunMode::TerminalSaver) ::signal(SIGPIPE, SIG_IGN);

    switch (options.mode) {
        case RunMode::Help: return posix::writeStandardOutput(helpText());
        case RunMode::Version: return posix::writeStandardOutput("brinewhistle " BW_VERSION_TEXT "\n");
        case RunMode::Gallery:
            // Printed, perhaps into a file: no terminal to ask, so 256 colours unless told otherwise.
            return pictures::runGallery(pictures::GalleryConfig{
                .colors = chooseColorMode(std::getenv("NO_COLOR"), std::getenv("COLORTERM"), 256),
                .seed = options.seed});
        default: break;
    }
    if (options.mode == RunMode::TerminalSaver && !::isatty(STDOUT_FILENO)) {
        std::fprintf(stderr,
                     "brinewhistle: standard output is not a terminal; use --print or --gallery to print "
                     "(see brinewhistle --help)\n");
        return 2;
    }
    // Which window system, before the settings are read: no display is the first thing to say.
    DisplayPlan plan;
    if (windowMode(options.mode)) {
        plan = planDisplayServers(options.displayServer, DisplayOffer{
                                                             .builtWayland = kHaveWayland,
                                                             .builtX11 = kHaveX11,
                                                             .waylandSocket = environmentSet("WAYLAND_SOCKET"),
                                                             .waylandDisplay = environmentSet("WAYLAND_DISPLAY"),
                                                             .x11Display = environmentSet("DISPLAY"),
                                                         });
        if (!plan.error.empty()) {
            std::fprintf(stderr, "%s\n", plan.error.c_str());
            return plan.errorStatus;
        }
    }
    if (options.mode == RunMode::Hack && !kHaveX11) return noWindowSystem("--root");

    const common::SaverSettings settings = applyOverrides(storedSettings(), options);
    switch (options.mode) {
        case RunMode::Print:
            return pictures::runPrint(pictures::PrintConfig{.still = stillOf(options, settings),
                                                            .columns = options.columns,
                                                            .rows = options.rows,
                                                            .colors = options.colors});
        case RunMode::Png: {
            pictures::PngConfig config{.still = stillOf(options, settings),
                                       .file = options.pngFile,
                                       .width = options.width,
                                       .height = options.height};
            if (options.font) config.font = *options.font;
            // A picture has no screen to measure: 96 dpi unless told.
            config.dpi = options.dpi.value_or(96);
            return pictures::runPng(config);
        }
        case RunMode::Window:
        case RunMode::FullScreen:
        case RunMode::Wallpaper: return runWindowMode(options, settings, plan);
        case RunMode::Hack: return runHack(options, settings);
        default: return terminal::runTerminalSaver(terminal::TerminalConfig{.settings = settings, .seed = options.seed});
    }
}

}  // namespace
}  // namespace bw::main

int main(int argc, char** argv) {
    try {
        return bw::main::run(argc, argv);
    } catch (const std::exception& error) {
        // The terminal session has been restored by its destructor on the way out.
        std::fprintf(stderr, "brinewhistle: %s\n", error.what());
        return 1;
    }
}
