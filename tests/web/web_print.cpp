// Prints the grid the page shows for a size and its URL parameters, as `brinewhistle
// --print` prints it: web_print COLUMNSxROWS QUERY (for example 80x25 'seed=7&ticks=40').
// Runs under Node; print_matches_native.sh compares it with the native program.
#include <charconv>
#include <cstdio>
#include <string_view>

#include "display/terminal/terminal_presenter.h"
#include "engine/cell_grid.h"
#include "shell/web/grid_text.h"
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
    bw::SizedGridPresenter presenter(columns, rows);
    const auto scene = bw::web::runStill(presenter, bw::web::pageStart(bw::web::webSettings(options)), options.seed,
                                         options.ticks.value_or(0));
    std::fputs(bw::web::gridText(bw::sharedGrid()).c_str(), stdout);
    bw::stopScene(*scene);
    return 0;
}
