// Groups of the rectangles a frame presents, each group sent to the window as its
// bounding box. A window system that sends a window's changes to the screen as one dirty
// rectangle (Wine does) pays for each group sent and for each pixel of its box, so a box
// may cover at most twice the area of its rectangles plus a small slack: changes far
// apart go in groups of their own, neighbours share one.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "display/render_backend.h"

namespace bw {

class RectGrouper {
public:
    // Pixels a box may waste beyond twice what it covers.
    static constexpr int64_t kSlack = 64 * 64;

    // The boxes of these rectangles' groups, valid until the next call. Each rectangle
    // joins the group whose box it grows least, among those that stay within the rule;
    // otherwise it starts a group. Empty rectangles are left out.
    std::span<const PixelRect> group(std::span<const PixelRect> rects);

private:
    struct Group {
        PixelRect box;
        int64_t covered = 0;
    };
    std::vector<Group> groups_;
    std::vector<PixelRect> boxes_;
};

}  // namespace bw
