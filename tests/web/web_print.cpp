// Prints the grid the page shows for a size and its URL parameters, as `brinewhistle
// --print` prints it: web_print COLUMNSxROWS QUERY (for example 80x25 'seed=7&ticks=40').
// Runs under Node; print_matches_native.sh compares it with the native program.
#include <charconv>
#include <cstdio>
#include <string_view>

#include <memory>

#include "display/terminal/grid_text.h"
#include "display/terminal/terminal_presenter.h"
#include "shell/web/web_aquarium.h"
#include "shell/web/web_options.h"

int main(int argc, char** argv) {
    const std::string_view size = argc == 3 ? argv[1] : "";
    const size_t cross = size.find('x');
    int columns = 0, rows = 0;
    if (cross == std::string_view::npos ||
        std::from_chars(size.data(), size.data() + cross, columns).ec != std::errc() ||
        std::from_chars(size.data() + cross + 1, size.data() + size.size(), rows).ec != std::errc() || columns < 1 ||
        rows < 1) {
        std::fprintf(stderr, "usage: web_print COLUMNSxROWS QUERY\n");
        return 2;
    }
    const bw::web::WebOptions options = bw::web::parseWebQuery(argv[2]);
    for (const std::string& warning : options.warnings) std::fprintf(stderr, "%s\n", warning.c_str());
    // The page's own still picture, drawn by a presenter of that size instead of a canvas.
    bw::web::WebAquarium aquarium(
        [&](bw::AquariumView view) { return std::make_unique<bw::SizedGridPresenter>(columns, rows, view); },
        options);
    aquarium.start(0);
    std::fputs(bw::gridText(aquarium.grid()).c_str(), stdout);
    return 0;
}
