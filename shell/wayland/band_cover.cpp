#include "shell/wayland/band_cover.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <limits>

namespace bw::wayland {
namespace {

// Far above any area, and far enough below the largest value that sums with it stay exact.
constexpr int64_t kUnreached = std::numeric_limits<int64_t>::max() / 4;

}  // namespace

void BandCover::uniteSlabs(size_t from, size_t to) {
    band_.clear();
    for (size_t s = from; s < to; ++s) {
        for (const Range& r : slabs_[s]) addRange(band_, r);
    }
}

std::span<const PixelRect> BandCover::cover(std::span<const PixelRect> rects, int most, int64_t within) {
    out_.clear();
    edges_.clear();
    addEdges(edges_, rects);
    sortEdges(edges_);
    if (edges_.size() < 2 || most < 1) return out_;
    const size_t slabs = edges_.size() - 1;
    slabRanges(edges_, rects, slabs_);

    // What the slabs from s down cover at the least, with no limit on rectangles.
    rest_.assign(slabs + 1, 0);
    for (size_t s = slabs; s-- > 0;) {
        rest_[s] = rest_[s + 1] + rangesWidth(slabs_[s]) * (edges_[s + 1] - edges_[s]);
    }

    if (rest_[0] >= within) return out_;

    // best_[s * counts + n]: the least area that covers the slabs above s with at most n
    // rectangles; steps_ the last band of it. A row gets candidates for exactly n; it is
    // made "at most" when it is reached, and past the count where it stops falling
    // (enough), more rectangles above gain nothing, so no candidate starts from there.
    const size_t counts = static_cast<size_t>(most) + 1;
    best_.assign((slabs + 1) * counts, kUnreached);
    steps_.assign((slabs + 1) * counts, Step{});
    std::fill(best_.begin(), best_.begin() + static_cast<std::ptrdiff_t>(counts), 0);
    const auto makeAtMost = [this, counts](size_t row) {
        int64_t* areas = &best_[row * counts];
        Step* steps = &steps_[row * counts];
        for (size_t n = 1; n < counts; ++n) {
            if (areas[n - 1] <= areas[n]) {
                areas[n] = areas[n - 1];
                steps[n] = steps[n - 1];
            }
        }
    };
    for (size_t i = 0; i < slabs; ++i) {
        makeAtMost(i);
        const int64_t* before = &best_[i * counts];
        if (before[most] == kUnreached) continue;
        size_t enough = 0;
        while (before[enough] != before[most]) ++enough;
        if (slabs_[i].empty()) {
            // Nothing to cover here: pass over it (a band that starts here covers more).
            for (size_t n = 0; n < counts; ++n) {
                if (before[n] < best_[(i + 1) * counts + n]) {
                    best_[(i + 1) * counts + n] = before[n];
                    steps_[(i + 1) * counts + n] = Step{static_cast<int32_t>(i), 0};
                }
            }
            continue;
        }
        band_.clear();
        int64_t bandWidth = 0;
        for (size_t j = i; j < slabs; ++j) {
            if (!slabs_[j].empty()) {
                merged_.clear();
                std::merge(band_.begin(), band_.end(), slabs_[j].begin(), slabs_[j].end(), std::back_inserter(merged_),
                           [](const Range& a, const Range& b) { return a.left < b.left; });
                band_.clear();
                bandWidth = 0;
                for (const Range& r : merged_) {
                    if (!band_.empty() && r.left <= band_.back().right) {
                        bandWidth += std::max(band_.back().right, r.right) - band_.back().right;
                        band_.back().right = std::max(band_.back().right, r.right);
                    } else {
                        band_.push_back(r);
                        bandWidth += r.right - r.left;
                    }
                }
            }
            const int64_t height = edges_[j + 1] - edges_[i];
            // Longer bands only cover more: past the known bound, none can be part of the best.
            if (before[most] + bandWidth * height + rest_[j + 1] >= within) break;
            // A band that ends on an empty slab covers more than one that ends above it.
            if (slabs_[j].empty()) continue;
            gaps_.clear();
            for (size_t g = 1; g < band_.size(); ++g) gaps_.push_back(band_[g].left - band_[g - 1].right);
            std::sort(gaps_.begin(), gaps_.end(), std::greater<>());
            int64_t width = band_.back().right - band_.front().left;
            int64_t* after = &best_[(j + 1) * counts];
            Step* afterSteps = &steps_[(j + 1) * counts];
            const size_t widest = std::min(band_.size(), counts - 1);
            for (size_t k = 1; k <= widest; ++k) {
                if (k > 1) width -= gaps_[k - 2];
                const int64_t area = width * height;
                const size_t last = std::min(counts - 1, enough + k);
                // Even the best of what comes before, with what must come after, covers too much.
                if (before[last - k] + area + rest_[j + 1] >= within) continue;
                for (size_t n = k; n <= last; ++n) {
                    if (before[n - k] == kUnreached || before[n - k] + area >= after[n]) continue;
                    after[n] = before[n - k] + area;
                    afterSteps[n] = Step{static_cast<int32_t>(i), static_cast<int32_t>(k)};
                }
            }
        }
    }
    makeAtMost(slabs);

    if (best_[slabs * counts + counts - 1] >= within) return out_;
    // Back from the bottom: each band's union, split at its widest gaps.
    size_t j = slabs;
    size_t n = counts - 1;
    while (j > 0) {
        const Step step = steps_[j * counts + n];
        const size_t from = static_cast<size_t>(step.from);
        if (step.ranges > 0) {
            uniteSlabs(from, j);
            gaps_.clear();
            for (size_t g = 1; g < band_.size(); ++g) gaps_.push_back(band_[g].left - band_[g - 1].right);
            std::sort(gaps_.begin(), gaps_.end(), std::greater<>());
            // Gaps at least this wide stay open, the first `open` of those this wide.
            const int64_t keep = step.ranges > 1 ? gaps_[static_cast<size_t>(step.ranges) - 2] : kUnreached;
            size_t open = static_cast<size_t>(std::count_if(gaps_.begin(), gaps_.begin() + (step.ranges - 1),
                                                            [keep](int64_t g) { return g == keep; }));
            const size_t first = out_.size();
            int32_t left = band_.front().left;
            for (size_t g = 1; g <= band_.size(); ++g) {
                bool split = g == band_.size();
                if (!split) {
                    const int64_t gap = band_[g].left - band_[g - 1].right;
                    split = gap > keep || (gap == keep && open > 0 && open-- > 0);
                }
                if (split) {
                    out_.push_back(PixelRect{left, edges_[from], band_[g - 1].right, edges_[j]});
                    if (g < band_.size()) left = band_[g].left;
                }
            }
            // Bands come out bottom first; each band's ranges are put back in order below.
            std::reverse(out_.begin() + static_cast<std::ptrdiff_t>(first), out_.end());
            n -= static_cast<size_t>(step.ranges);
        }
        j = from;
    }
    std::reverse(out_.begin(), out_.end());
    return out_;
}

}  // namespace bw::wayland
