// The Linux program: the aquarium in a terminal, a Wayland or X11 window, over every
// screen, as a live wallpaper or in an XScreenSaver hack's window, or a printed picture,
// a PNG picture, or the gallery.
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
#include "engine/random.h"
#include "shell/common/ini_settings.h"
#include "shell/pictures/headless.h"
#include "shell/pictures/png_output.h"
#include "shell/posix/posix_options.h"
#include "shell/posix/settings_file.h"
#include "shell/posix/signal_flags.h"
#include "shell/terminal/terminal_io.h"
#include "shell/posix/display_server.h"
#include "shell/terminal/terminal_saver.h"
#include "shell/wayland/wayland_saver.h"
#include "shell/x11/x11_saver.h"

namespace {

// A window or hack asked to quit by a signal ends by that signal, as the terminal saver
// does, once its window is put away; otherwise with its own status.
int endedBySignalOr(int status) {
    if (const int signal = bw::posix::SignalScope::quitSignal()) bw::posix::SignalScope::endBySignal(signal);
    return status;
}

bw::SaverSettings storedSettings() {
    std::vector<std::string> warnings;
    const bw::SaverSettings settings =
        bw::loadSettingsFile(bw::settingsFilePath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")), warnings);
    for (const std::string& warning : warnings) std::fprintf(stderr, "%s\n", warning.c_str());
    return settings;
}

// The hack of a build made without the X11 development files. (Only a discarded branch
// names it in a build with X11.)
[[maybe_unused]] int noWindowSystem(std::string_view option) {
    std::fprintf(stderr, "brinewhistle: %.*s needs X11, and this build has no X11 support\n",
                 static_cast<int>(option.size()), option.data());
    return 2;
}

bool environmentSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// SIGTERM and SIGINT are the normal end of what has no other (a background) and how a
// session or lock screen puts a saver away: status 0. Any other signal ends it as it ends
// the windows. (A build with neither window system names it only in discarded branches.)
[[maybe_unused]] int endedAsPutAway(int status) {
    const int signal = bw::posix::SignalScope::quitSignal();
    if (signal == SIGTERM || signal == SIGINT) return status;
    return endedBySignalOr(status);
}

int runOnWayland([[maybe_unused]] const bw::PosixOptions& options, [[maybe_unused]] const bw::SaverSettings& settings,
                 [[maybe_unused]] std::string& error, [[maybe_unused]] bool& connected) {
    if constexpr (bw::kHaveWayland) {
        int status = 1;
        {
            const std::shared_ptr<bw::wl::Client> client = bw::wl::connect(error);
            connected = client != nullptr;
            if (!client) return 1;
            switch (options.mode) {
                case bw::RunMode::Window: status = bw::wl::runWindow(*client, options, settings); break;
                case bw::RunMode::FullScreen: status = bw::wl::runFullScreen(*client, options, settings); break;
                default: status = bw::wl::runWallpaper(*client, options, settings); break;
            }
        }
        // Every Wayland mode, once the connection is closed.
        return endedAsPutAway(status);
    }
    return 1;
}

// waylandFailure: why Wayland, tried first, could not be used (empty when it was not).
int runOnX11([[maybe_unused]] const bw::PosixOptions& options, [[maybe_unused]] const bw::SaverSettings& settings,
             [[maybe_unused]] std::string_view waylandFailure) {
    if constexpr (bw::kHaveX11) {
        switch (options.mode) {
            case bw::RunMode::Window: return endedBySignalOr(bw::x11::runWindow(options, settings, waylandFailure));
            case bw::RunMode::FullScreen:
                return endedBySignalOr(bw::x11::runFullScreen(options, settings, waylandFailure));
            default: return endedAsPutAway(bw::x11::runWallpaper(options, settings, waylandFailure));
        }
    }
    return 1;
}

// --window, --fullscreen and --wallpaper: on Wayland when a connection can be made,
// else on X11, unless --display-server says which.
int runWindowMode(const bw::PosixOptions& options) {
    const bw::DisplayOffer offer{
        .builtWayland = bw::kHaveWayland,
        .builtX11 = bw::kHaveX11,
        .waylandSocket = environmentSet("WAYLAND_SOCKET"),
        .waylandDisplay = environmentSet("WAYLAND_DISPLAY"),
        .x11Display = environmentSet("DISPLAY"),
    };
    const bw::DisplayPlan plan = bw::planDisplayServers(options.displayServer, offer);
    if (!plan.error.empty()) {
        std::fprintf(stderr, "%s\n", plan.error.c_str());
        return plan.errorStatus;
    }
    if (options.seed) bw::setRandomSource(bw::seededRandomSource(*options.seed));
    const bw::SaverSettings settings = bw::applyOverrides(storedSettings(), options);
    std::string waylandError;
    for (const bw::DisplayServer server : plan.tries) {
        if (server == bw::DisplayServer::X11) return runOnX11(options, settings, waylandError);
        bool connected = false;
        const int status = runOnWayland(options, settings, waylandError, connected);
        if (connected) return status;
        // No compositor answers: X11 next, when the environment offers it.
    }
    std::fprintf(stderr, "%s\n", waylandError.c_str());
    return 1;
}

int run(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const bw::ParsedOptions parsed = bw::parsePosixOptions(arguments);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "%s\n", parsed.error.c_str());
        return 2;
    }
    const bw::PosixOptions& options = parsed.options;
    // Printing into a closed pipe ends with EPIPE from write, not with a signal. The
    // terminal saver keeps the SIGPIPE it was given: it restores the terminal and ends by it.
    if (options.mode != bw::RunMode::TerminalSaver) ::signal(SIGPIPE, SIG_IGN);

    switch (options.mode) {
        case bw::RunMode::Help:
            return bw::posix::writeStandardOutput(bw::posixHelpText());
        case bw::RunMode::Version:
            return bw::posix::writeStandardOutput("brinewhistle " BW_VERSION_TEXT "\n");
        case bw::RunMode::Print:
            return bw::posix::runPrint(options, bw::applyOverrides(storedSettings(), options));
        case bw::RunMode::Gallery:
            if (options.seed) bw::setRandomSource(bw::seededRandomSource(*options.seed));
            // Printed, perhaps into a file: no terminal to ask, so 256 colours unless told otherwise.
            return bw::posix::runGallery(bw::chooseColorMode(std::getenv("NO_COLOR"), std::getenv("COLORTERM"), 256));
        case bw::RunMode::Png:
            return bw::posix::runPng(options, bw::applyOverrides(storedSettings(), options));
        case bw::RunMode::Window:
        case bw::RunMode::FullScreen:
        case bw::RunMode::Wallpaper:
            return runWindowMode(options);
        case bw::RunMode::Hack:
            if constexpr (!bw::kHaveX11) return noWindowSystem("--root");
            if (options.seed) bw::setRandomSource(bw::seededRandomSource(*options.seed));
            return endedBySignalOr(bw::x11::runHack(options, bw::applyOverrides(storedSettings(), options)));
        case bw::RunMode::TerminalSaver:
            break;
    }
    if (!::isatty(STDOUT_FILENO)) {
        std::fprintf(stderr,
                     "brinewhistle: standard output is not a terminal; use --print or --gallery to print "
                     "(see brinewhistle --help)\n");
        return 2;
    }
    if (options.seed) bw::setRandomSource(bw::seededRandomSource(*options.seed));
    return bw::posix::runTerminalSaver(bw::applyOverrides(storedSettings(), options));
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& error) {
        // The terminal session has been restored by its destructor on the way out.
        std::fprintf(stderr, "brinewhistle: %s\n", error.what());
        return 1;
    }
}
