// The record behind everything the aquarium draws: a catalogue template or a live pool slot.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/random.h"

namespace bw {

struct Scene;
struct Sprite;

// A text the sprite owns, or none. None and the empty text differ: a copy of a
// sprite without an effective mask still gets the empty one.
using OwnedText = std::optional<std::string>;
using TextArg = std::optional<std::string_view>;

using FrameRoutine = void (*)(int32_t tick, Scene* scene, Sprite* sprite, int32_t column, int32_t row);
using CollideRoutine = void (*)(Scene* scene, Sprite* sprite, Sprite* other);

struct Sprite {
    std::vector<std::string> frames;
    int32_t cachedHeight = -1;
    int32_t cachedWidth = -1;
    int32_t hitDx = 0;
    int32_t hitDy = 0;
    bool live = false;
    double x = 0, y = 0, vx = 0, vy = 0, ax = 0, ay = 0;
    OwnedText maskSource;
    OwnedText mask;
    int32_t depth = 0;
    int32_t facingRight = 1;
    int32_t underwater = 0;
    bool bounceTop = false;
    bool bounceBottom = false;
    int32_t lifetime = -1;
    int32_t framePeriod = -1;
    int32_t age = 1;
    int32_t birthTick = 0;
    int32_t color = 15;
    int32_t frameIndex = 0;
    OwnedText name;
    int32_t param1 = 0;
    int32_t param2 = 0;
    int32_t param3 = 0;
    FrameRoutine onFrame = nullptr;
    FrameRoutine onDeath = nullptr;
    CollideRoutine onCollide = nullptr;

    // One empty frame, empty masks, colour 15, depth 0, facing right, no name.
    Sprite();
    // With a mask, its colour classes are drawn from random as randomizeColors does.
    Sprite(std::string_view frame, TextArg mask, int32_t color, int32_t depth, int32_t facingRight,
           TextArg name, RandomSource& random);
    // frames must hold at least one text; they are kept in order.
    Sprite(std::span<const std::string_view> frames, TextArg mask, int32_t color, int32_t depth,
           int32_t facingRight, TextArg name, RandomSource& random);
    // The same without drawing: a mask stays as authored until randomizeColors.
    Sprite(std::string_view frame, TextArg mask, int32_t color, int32_t depth, int32_t facingRight,
           TextArg name);
    Sprite(std::span<const std::string_view> frames, TextArg mask, int32_t color, int32_t depth,
           int32_t facingRight, TextArg name);

    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;
    Sprite(Sprite&&) = default;
    Sprite& operator=(Sprite&&) = default;

    void resetDefaults();
    void clearFrames();
    void addFrame(std::string_view frame);
    // The authored mask is kept and, unresolved, is the effective one too.
    void setFrames(std::span<const std::string_view> frames, TextArg mask, int32_t color, int32_t depth,
                   int32_t facingRight);
    // A fresh effective mask from the authored one: the digit classes drawn anew (eight
    // draws whenever there is an authored mask, empty or not).
    void randomizeColors(RandomSource& random);
    // A copy of source whose effective mask is the source's, drawn through as above.
    void copyFrom(const Sprite& source, RandomSource& random);
    int32_t height();
    int32_t width();
    // Callers that rewrite a frame in place must forget the measures first.
    void forgetMeasures() { cachedHeight = cachedWidth = -1; }
};

OwnedText duplicateText(TextArg text);
OwnedText concatText(TextArg first, TextArg second);

inline TextArg textArg(const OwnedText& text) {
    return text ? TextArg(*text) : std::nullopt;
}

}  // namespace bw
