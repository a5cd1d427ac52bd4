/*
 * Builds sprites, copies templates into pool slots and measures frames. A sprite keeps two masks:
 * maskSource, as authored with digits for colour classes, and mask, the one drawn. randomizeColors
 * makes the second from the first. Height and width are cached, so code that changes the frames
 * must call forgetMeasures.
 */
#include "engine/sprite.h"

#include <algorithm>

#include "engine/random.h"

namespace bw {
namespace {

// Candidate letters for the digit colour classes: six colours, dark then bright.
constexpr char kClassLetters[12] = {'c', 'C', 'r', 'R', 'y', 'Y', 'b', 'B', 'g', 'G', 'm', 'M'};

// Keeps absent text apart from empty text: null stays null.
OwnedText own(TextArg text) { return text ? OwnedText(std::string(*text)) : std::nullopt; }

}  // namespace

Sprite::Sprite() : Sprite(std::string_view{}, TextArg(std::string_view{}), 15, 0, 1, std::nullopt) {}

Sprite::Sprite(std::string_view frame, TextArg mask, int32_t color, int32_t depth, int32_t facingRight,
               TextArg name)
    : name(own(name)) {
    // Has to run before setFrames, since it clears the masks that setFrames stores.
    resetDefaults();
    const std::string_view first[1] = {frame};
    setFrames(first, mask, color, depth, facingRight);
}

Sprite::Sprite(std::span<const std::string_view> frames, TextArg mask, int32_t color, int32_t depth,
               int32_t facingRight, TextArg name)
    : name(own(name)) {
    resetDefaults();
    // Only the first frame goes through setFrames, along with mask and colours; the rest are
    // appended. An empty span gives a sprite without frames.
    setFrames(frames.first(std::min<size_t>(frames.size(), 1)), mask, color, depth, facingRight);
    for (size_t i = 1; i < frames.size(); ++i) addFrame(frames[i]);
}

Sprite::Sprite(std::string_view frame, TextArg mask, int32_t color, int32_t depth, int32_t facingRight, TextArg name,
               RandomSource& random)
    : Sprite(frame, mask, color, depth, facingRight, name) {
    randomizeColors(random);
}

Sprite::Sprite(std::span<const std::string_view> frames, TextArg mask, int32_t color, int32_t depth,
               int32_t facingRight, TextArg name, RandomSource& random)
    : Sprite(frames, mask, color, depth, facingRight, name) {
    randomizeColors(random);
}

// Leaves name, frames, color and depth alone. The cached sizes use -1 for not measured, lifetime
// -1 means no expiry by age, and framePeriod -1 steps the animation on every draw.
void Sprite::resetDefaults() {
    live = false;
    cachedHeight = cachedWidth = -1;
    frameIndex = 0;
    maskSource.reset();
    mask.reset();
    facingRight = 1;
    underwater = 0;
    lifetime = -1;
    framePeriod = -1;
    age = 1;
    birthTick = 0;
    onFrame = nullptr;
    onDeath = nullptr;
    onCollide = nullptr;
    bounceTop = bounceBottom = false;
    hitDx = hitDy = 0;
}

void Sprite::clearFrames() {
    frames.clear();
    forgetMeasures();
}

void Sprite::addFrame(std::string_view frame) {
    forgetMeasures();
    frames.emplace_back(frame);
}

// The old frames are cleared first, so newFrames must not view this sprite's own text. Without a
// mask, mask becomes empty and the cells are drawn in color.
void Sprite::setFrames(std::span<const std::string_view> newFrames, TextArg newMask, int32_t newColor,
                       int32_t newDepth, int32_t newFacingRight) {
    clearFrames();
    for (std::string_view frame : newFrames) addFrame(frame);
    if (newMask) {
        maskSource = std::string(*newMask);
        mask = std::string(*newMask);
    } else {
        mask = std::string();
    }
    color = newColor;
    depth = newDepth;
    facingRight = newFacingRight;
}

void Sprite::randomizeColors(RandomSource& random) {
    if (!maskSource) return;  // nothing authored to resolve
    char letters[10] = {};
    // One letter per digit and call, so equal digits share a colour: if 1 draws index 3, "1141"
    // becomes "RRWR". All eight are drawn even when unused, which keeps the number of draws fixed
    // for a seeded run.
    for (int digit : {1, 2, 3, 5, 6, 7, 8, 9}) letters[digit] = kClassLetters[randomInRange(random, 0, 11)];
    letters[4] = 'W';
    // Starts from maskSource, whose digits survive, so the colours can be drawn again later.
    std::string resolved = *maskSource;
    for (char& c : resolved) {
        if (c >= '1' && c <= '9') c = letters[c - '0'];
    }
    mask = std::move(resolved);
}

// Digits still left in the template's mask are resolved here, so each copy draws its own colours.
// Position and speed are not copied; spawnSprite sets them.
void Sprite::copyFrom(const Sprite& source, RandomSource& random) {
    // The copy's authored mask is the template's effective one: colours stay as drawn.
    setFrames({}, textArg(source.mask), source.color, source.depth, 1);
    randomizeColors(random);
    clearFrames();
    frames = source.frames;
    forgetMeasures();
    onFrame = source.onFrame;
    onDeath = source.onDeath;
    onCollide = source.onCollide;
    underwater = source.underwater;
    framePeriod = source.framePeriod;
    lifetime = source.lifetime;
    // Replaces the 1 passed to setFrames above.
    facingRight = source.facingRight;
    name = source.name;
    age = source.age;
    birthTick = source.birthTick;
    frameIndex = source.frameIndex;
    param1 = source.param1;
    param2 = source.param2;
    param3 = source.param3;
    bounceTop = source.bounceTop;
    bounceBottom = source.bounceBottom;
    hitDx = source.hitDx;
    hitDy = source.hitDy;
    live = source.live;
}

// Newlines plus one, for the tallest of all frames, so the result stays the same while the
// animation runs. An empty frame counts as 1, no frames as 0.
int32_t Sprite::height() {
    if (cachedHeight >= 0) return cachedHeight;
    size_t tallest = 0;
    for (const std::string& frame : frames) {
        tallest = std::max<size_t>(tallest, 1 + static_cast<size_t>(std::count(frame.begin(), frame.end(), '\n')));
    }
    cachedHeight = static_cast<int32_t>(std::min<size_t>(tallest, INT32_MAX));
    return cachedHeight;
}

// The longest row of any frame: "abc\nde" gives 3. Transparent "$" cells count too.
int32_t Sprite::width() {
    if (cachedWidth >= 0) return cachedWidth;
    size_t widest = 0;
    for (const std::string& frame : frames) {
        size_t row = 0;
        for (char c : frame) {
            if (c == '\n') {
                widest = std::max(widest, row);
                row = 0;
            } else {
                ++row;
            }
        }
        // The last row has no newline to close it, so it is compared here.
        widest = std::max(widest, row);
    }
    cachedWidth = static_cast<int32_t>(std::min<size_t>(widest, INT32_MAX));
    return cachedWidth;
}

OwnedText duplicateText(TextArg text) { return own(text); }

// Null only when both are null; a single null adds nothing to the other text.
OwnedText concatText(TextArg first, TextArg second) {
    if (!first && !second) return std::nullopt;
    std::string joined;
    if (first) joined.append(*first);
    if (second) joined.append(*second);
    return joined;
}

}  // namespace bw
