// The Linux program's command line and its key rule. Beyond not crashing:
// - an accepted command line keeps every value inside its documented range, and print-only
//   options only with --print;
// - a refused one gets exactly one line of the usual form;
// - the accepted options, written back as arguments, parse to the same options;
// - pixel sizes stay within 1..16384, the DPI within 48..480 and a hack's window id is
//   never 0; a window system is chosen only for --window, --fullscreen and --wallpaper;
// - --help anywhere wins; the key rule without onlyEscape is "any byte", and bytes split
//   across two reads are judged as in one.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "display/surface_limits.h"
#include "shell/common/number_range.h"
#include "shell/main/options.h"
#include "shell/terminal/key_decoder.h"

namespace {

using namespace bw;
using namespace bw::main;
using common::kDpiRange;
using common::kTicksRange;
using terminal::KeyDecoder;
using terminal::keyBytesEndSaver;

bool same(const ProgramOptions& a, const ProgramOptions& b) {
    return a.mode == b.mode && a.fish == b.fish && a.noWater == b.noWater && a.exitOnEsc == b.exitOnEsc &&
           a.columns == b.columns && a.rows == b.rows && a.ticks == b.ticks && a.colors == b.colors &&
           a.seed == b.seed && a.pngFile == b.pngFile && a.width == b.width && a.height == b.height &&
           a.geometryGiven == b.geometryGiven && a.font == b.font && a.dpi == b.dpi && a.windowId == b.windowId &&
           a.displayServer == b.displayServer;
}

std::vector<std::string> writtenBack(const ProgramOptions& o) {
    std::vector<std::string> args;
    if (o.mode == RunMode::Print) args.push_back("--print");
    if (o.mode == RunMode::Gallery) args.push_back("--gallery");
    if (o.mode == RunMode::Png) args.push_back("--png=" + o.pngFile);  // a file named "--help" stays a file
    if (o.mode == RunMode::Window) args.push_back("--window");
    if (o.mode == RunMode::FullScreen) args.push_back("--fullscreen");
    if (o.mode == RunMode::Wallpaper) args.push_back("--wallpaper");
    if (o.displayServer) {
        args.push_back(*o.displayServer == DisplayServer::Wayland ? "--display-server=wayland" : "--display-server=x11");
    }
    if (o.mode == RunMode::Hack) args.push_back(o.windowId ? "--window-id=" + std::to_string(*o.windowId) : "--root");
    if (o.geometryGiven) args.push_back("--geometry=" + std::to_string(o.width) + "x" + std::to_string(o.height));
    if (o.font) args.push_back("--font=" + *o.font);
    if (o.dpi) args.push_back("--dpi=" + std::to_string(*o.dpi));
    if (o.fish) args.insert(args.end(), {"--fish", std::to_string(*o.fish)});
    if (o.noWater) args.push_back("--no-water");
    if (o.exitOnEsc) args.push_back("--exit-on-esc");
    if (o.seed) args.push_back("--seed=" + std::to_string(*o.seed));
    if (o.mode == RunMode::Print) {
        args.push_back("--size=" + std::to_string(o.columns) + "x" + std::to_string(o.rows));
        if (o.colors) args.push_back("--colors");
    }
    if (o.mode == RunMode::Print || o.mode == RunMode::Png) args.insert(args.end(), {"--ticks", std::to_string(o.ticks)});
    return args;
}

ParsedOptions parse(const std::vector<std::string>& args) {
    const std::vector<std::string_view> views(args.begin(), args.end());
    return parseOptions(views);
}

// Arguments mostly built from the option table's names and aliases, so the fuzzer reaches
// the value rules of every option, new ones included.
std::string nextArgument(FuzzedDataProvider& input) {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> all;
        for (const OptionEntry& option : optionTable()) {
            all.push_back(option.name);
            if (!option.alias.empty()) all.push_back(option.alias);
        }
        return all;
    }();
    const uint8_t how = input.ConsumeIntegralInRange<uint8_t>(0, 3);
    const std::string name(names[input.ConsumeIntegralInRange<size_t>(0, names.size() - 1)]);
    switch (how) {
        case 0: return name;
        case 1: return name + "=" + input.ConsumeRandomLengthString(24);
        default: return input.ConsumeRandomLengthString(24);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const bool onlyEscape = input.ConsumeBool();
    const std::string keys = input.ConsumeRandomLengthString(16);
    const bool ends = keyBytesEndSaver(keys, onlyEscape);
    if (!onlyEscape) BW_FUZZ_CHECK(ends == !keys.empty(), "any key must end the saver");
    if (keys.find('\x1b') == std::string::npos) BW_FUZZ_CHECK(!onlyEscape || !ends, "no Escape, yet it ends");
    // The same bytes in two reads end it exactly when they do in one.
    const size_t cut = input.ConsumeIntegralInRange<size_t>(0, keys.size());
    KeyDecoder split(onlyEscape);
    const bool splitEnds = split.feed(std::string_view(keys).substr(0, cut)) ||
                           split.feed(std::string_view(keys).substr(cut)) || split.quiet();
    BW_FUZZ_CHECK(splitEnds == ends, "a key sequence split in two reads is judged differently");

    std::vector<std::string> args;
    while (input.remaining_bytes() > 0 && args.size() < 12) args.push_back(nextArgument(input));
    const ParsedOptions parsed = parse(args);
    const ProgramOptions& o = parsed.options;

    bool askedForHelp = false;
    for (const std::string& arg : args) askedForHelp = askedForHelp || arg == "--help" || arg == "-h";
    if (askedForHelp) {
        BW_FUZZ_CHECK(parsed.error.empty() && o.mode == RunMode::Help, "--help was not answered");
        return 0;
    }

    if (!parsed.error.empty()) {
        const std::string_view error = parsed.error;
        BW_FUZZ_CHECK(error.rfind("brinewhistle: ", 0) == 0 && error.ends_with(" (see brinewhistle --help)"),
                      "refusal of the wrong form: " + parsed.error);
        return 0;
    }

    BW_FUZZ_CHECK(o.columns >= 1 && o.rows >= 1 && o.columns <= common::kMaxGridSide && o.rows <= common::kMaxGridSide &&
                      int64_t{o.columns} * o.rows <= common::kMaxGridCells,
                  "size out of range: " + std::to_string(o.columns) + "x" + std::to_string(o.rows));
    BW_FUZZ_CHECK(o.ticks >= kTicksRange.least && o.ticks <= kTicksRange.most, "ticks out of range: " + std::to_string(o.ticks));
    BW_FUZZ_CHECK(o.width >= 1 && o.height >= 1 && o.width <= kMaxSurfaceSide && o.height <= kMaxSurfaceSide,
                  "geometry out of range: " + std::to_string(o.width) + "x" + std::to_string(o.height));
    BW_FUZZ_CHECK(!o.windowId || *o.windowId != 0, "window id 0 accepted");
    BW_FUZZ_CHECK(!o.dpi || (*o.dpi >= kDpiRange.least && *o.dpi <= kDpiRange.most), "dpi out of range: " + std::to_string(*o.dpi));
    if (o.mode != RunMode::Print && o.mode != RunMode::Version) {
        const ProgramOptions defaults;
        BW_FUZZ_CHECK(o.columns == defaults.columns && o.rows == defaults.rows && !o.colors &&
                          (o.mode == RunMode::Png || o.ticks == defaults.ticks),
                      "a print-only option was accepted without --print");
    }
    if (o.mode != RunMode::Png && o.mode != RunMode::Window && o.mode != RunMode::Version) {
        BW_FUZZ_CHECK(!o.geometryGiven, "--geometry accepted without --png or --window");
    }
    if (o.mode != RunMode::Window && o.mode != RunMode::FullScreen && o.mode != RunMode::Wallpaper &&
        o.mode != RunMode::Version) {
        BW_FUZZ_CHECK(!o.displayServer, "--display-server accepted without a window mode");
    }
    if (o.mode != RunMode::Version) {
        const ParsedOptions again = parse(writtenBack(o));
        std::string shown;
        for (const std::string& arg : args) shown += " [" + arg + "]";
        BW_FUZZ_CHECK(again.error.empty() && same(again.options, o),
                      "written back, it parses differently:" + shown + " " + again.error);
    }
    return 0;
}
