// What the X11 front end is told to do, built by the program's main from its command line
// and settings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "display/raster/raster_font.h"
#include "shell/common/saver_settings.h"

namespace bw::x11 {

struct X11Config {
    common::SaverSettings settings;
    std::optional<uint64_t> seed;  // the same aquarium each time
    std::string font = std::string(kDefaultFontPattern);
    std::optional<int32_t> dpi;  // unset: the display's own
    // The window's size; unset: 1024x640 (only --window has one).
    std::optional<int32_t> width;
    std::optional<int32_t> height;
    // The hack's window: the one XScreenSaver or the command line named; unset: the root.
    std::optional<uint32_t> hackWindow;
    // The full-screen saver would lock the session (which no X11 program can), and
    // waits for this many idle seconds first.
    bool lock = false;
    std::optional<int32_t> idleSeconds;
    // Why Wayland, tried first, could not be used: said before the X11 line when the X
    // display cannot be opened either, so both reasons are told.
    std::string waylandFailure;
};

// The DPI the X11 modes size their characters for: the dpi asked for when given; else the
// X resource Xft.dpi (xftDpi, null when unset) when it holds a usable number; else the
// screen's width in pixels over its width in millimetres; else 96. Always within the
// range --dpi takes.
int32_t chooseDpi(std::optional<int32_t> asked, const char* xftDpi, int32_t screenWidthPx, int32_t screenWidthMm);

}  // namespace bw::x11
