#include "shell/wayland/wayland_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "display/surface_limits.h"

namespace bw::wayland {
namespace {

TEST(WaylandScale, PrefersTheFractionalScaleThenTheSurfacesScaleThenTheLargestOutputThenTheHint) {
    struct Case {
        const char* name;
        std::optional<int32_t> preferred;
        bool viewport;
        std::optional<int32_t> bufferScale;
        std::vector<int32_t> entered;
        int32_t hint;
        SurfaceScale expected;
    };
    const Case cases[] = {
        {"fraction through a viewport", 180, true, 2, {2}, 2, {180, true}},
        {"a whole fraction is a buffer scale", 240, true, {}, {1}, 1, {240, false}},
        {"no viewport: the surface's own whole scale", 180, false, 2, {1}, 1, {240, false}},
        {"no viewport: the outputs' whole scale", 180, false, {}, {2}, 1, {240, false}},
        {"the surface's scale over its outputs'", {}, false, 3, {1, 2}, 1, {360, false}},
        {"on two outputs: the larger", {}, false, {}, {1, 3, 2}, 1, {360, false}},
        {"before any enter: the output made for", {}, false, {}, {}, 2, {240, false}},
        {"nothing known", {}, false, {}, {}, 0, {120, false}},
        {"a zero preferred scale is no scale", 0, true, {}, {2}, 1, {240, false}},
        {"a zero surface scale is no scale", {}, false, 0, {2}, 1, {240, false}},
        {"below 1 is 1", 60, true, {}, {}, 1, {120, false}},
        {"absurd output scales stop at 8", {}, false, {}, {1000}, 1, {960, false}},
        {"absurd surface scales stop at 8", {}, false, 1000, {}, 1, {960, false}},
        {"absurd fractions stop at 8", 999999, true, {}, {}, 1, {960, false}},
        {"negative output scale", {}, false, {}, {-2}, -5, {120, false}},
    };
    for (const Case& c : cases) {
        const SurfaceScale scale = chooseScale(c.preferred, c.viewport, c.bufferScale, c.entered, c.hint);
        EXPECT_EQ(scale, c.expected) << c.name << ": got " << scale.scale120 << (scale.fractional ? " fractional" : "");
    }
    EXPECT_EQ((SurfaceScale{240, false}.bufferScale()), 2);
    EXPECT_EQ((SurfaceScale{180, true}.bufferScale()), 1);
}

TEST(WaylandScale, TakesTheConfigureOrElseTheOutputsLogicalSizeOrElseItsModeInLogicalPixels) {
    struct Case {
        int32_t configureWidth, configureHeight, modeWidth, modeHeight, scale;
        LogicalSize outputLogical;
        LogicalSize expected;
    };
    const Case cases[] = {
        {1920, 1080, 3840, 2160, 2, {}, {1920, 1080}},
        {0, 0, 3840, 2160, 2, {}, {1920, 1080}},  // a 0x0 configure: the output's own size
        {0, 0, 1921, 1081, 2, {}, {961, 541}},    // rounded up, so no pixel row is left bare
        {0, 700, 1280, 720, 1, {}, {1280, 700}},
        {0, 0, 0, 0, 1, {}, {}},                  // nothing usable anywhere
        {0, 0, -5, 720, 1, {}, {}},
        {0, 0, 1280, 720, 0, {}, {1280, 720}},    // a scale of 0 is taken as 1
        // A mode near the largest 32-bit side does not wrap on its way up.
        {0, 0, INT32_MAX, INT32_MAX - 1, 2, {}, {1073741824, 1073741823}},
        // At 1.25 wl_output says scale 2 (640x360); xdg-output says 1024x576.
        {0, 0, 1280, 720, 2, {1024, 576}, {1024, 576}},
        {0, 480, 1280, 720, 2, {853, 480}, {853, 480}},
        {1000, 500, 1280, 720, 2, {853, 480}, {1000, 500}},  // the configure still comes first
        {0, 0, 1280, 720, 1, {0, 576}, {1280, 720}},         // half a logical size is none
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chooseLogicalSize(c.configureWidth, c.configureHeight, c.modeWidth, c.modeHeight, c.scale,
                                    c.outputLogical),
                  c.expected)
            << c.configureWidth << "x" << c.configureHeight << " mode " << c.modeWidth << "x" << c.modeHeight
            << " logical " << c.outputLogical.width << "x" << c.outputLogical.height;
    }
}

TEST(WaylandScale, RestartsTheSceneOnlyForANewSizeOrScale) {
    const LogicalSize window{1024, 640};
    const SurfaceScale one{120, false};
    const SurfaceScale fraction{150, true};
    EXPECT_TRUE(sceneNeedsRestart(false, {}, window, one, one));  // the first start
    // 0x0 first (so our own 1024x640), then 1024x640 from the compositor: the same picture.
    EXPECT_FALSE(sceneNeedsRestart(true, window, chooseLogicalSize(1024, 640, 1024, 640, 1), one, one));
    EXPECT_FALSE(sceneNeedsRestart(true, window, chooseLogicalSize(0, 0, 1024, 640, 1), one, one));
    EXPECT_TRUE(sceneNeedsRestart(true, window, {640, 400}, one, one));
    EXPECT_TRUE(sceneNeedsRestart(true, window, {1024, 641}, one, one));
    EXPECT_TRUE(sceneNeedsRestart(true, window, window, one, fraction));  // moved to a 1.25 output
    EXPECT_TRUE(sceneNeedsRestart(true, window, window, one, SurfaceScale{240, false}));  // to a scale 2 output
    EXPECT_FALSE(sceneNeedsRestart(true, window, window, fraction, fraction));
}

TEST(WaylandOutputs, LieWhereXdgOutputSaysOnceItHasSpoken) {
    // wlroots: both outputs at 0,0 in wl_output.geometry, side by side in xdg-output.
    EXPECT_EQ(outputOrigin(ScreenPoint{1280, 0}, ScreenPoint{0, 0}), (ScreenPoint{1280, 0}));
    // An xdg-output position of 0,0 is a position, not the lack of one.
    EXPECT_EQ(outputOrigin(ScreenPoint{0, 0}, ScreenPoint{1600, 0}), (ScreenPoint{0, 0}));
    // No xdg-output (or not yet): wl_output's geometry, as mutter and KWin fill it.
    EXPECT_EQ(outputOrigin(std::nullopt, ScreenPoint{1600, 0}), (ScreenPoint{1600, 0}));
    EXPECT_EQ(outputOrigin(std::nullopt, ScreenPoint{-1920, -200}), (ScreenPoint{-1920, -200}));
}

TEST(WaylandOutputs, ASurfaceLiesOnItsOutputUnlessConfiguredOverAllItEntered) {
    const OutputBox left{0, 0, 1280, 720};
    const OutputBox right{1280, 0, 1280, 720};
    const OutputBox below{-400, 720, 1024, 768};
    struct Case {
        const char* name;
        LogicalSize configured;
        OutputBox own;
        std::vector<OutputBox> entered;
        ScreenPoint expected;
    };
    const Case cases[] = {
        {"its output's size", {1280, 720}, right, {right}, {1280, 0}},
        {"not yet entered anywhere", {1280, 720}, right, {}, {1280, 0}},
        // cage: each toplevel over the whole layout, entering both outputs.
        {"the layout of two", {2560, 720}, right, {left, right}, {0, 0}},
        {"the layout, listed the other way", {2560, 720}, left, {right, left}, {0, 0}},
        {"the box of outputs at odd places", {1680, 1488}, left, {left, below}, {-400, 0}},
        // On two outputs but its own size: the compositor moved it partly off (or a mirror).
        {"its own size on two", {1280, 720}, right, {left, right}, {1280, 0}},
        {"a size that is no box of them", {2000, 720}, right, {left, right}, {1280, 0}},
        {"one output entered, larger size", {2560, 720}, right, {right}, {1280, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(surfaceOrigin(c.configured, c.own, c.entered), c.expected) << c.name;
    }
}

TEST(WaylandBuffers, AreTheLogicalSizeTimesTheScale) {
    struct Case {
        LogicalSize logical;
        SurfaceScale scale;
        BufferPlan expected;
    };
    // A plan lists width, height, stride, then the logical size. For 1366x768 at 150, or 1.25, the
    // width is 1707.5, rounded to 1708, the height 960, and the stride 1708 times 4, or 6832.
    const Case cases[] = {
        {{1920, 1080}, {120, false}, {1920, 1080, 7680, 1920, 1080}},
        {{1920, 1080}, {240, false}, {3840, 2160, 15360, 1920, 1080}},
        {{1280, 720}, {180, true}, {1920, 1080, 7680, 1280, 720}},
        {{1366, 768}, {150, true}, {1708, 960, 6832, 1366, 768}},  // 1707.5 rounds up
        // 4K at scale 2 is exactly the ceiling.
        {{3840, 2160}, {240, false}, {7680, 4320, 30720, 3840, 2160}},
        {{0, 1080}, {120, false}, {}},
        {{1920, -1}, {240, false}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(planBuffer(c.logical, c.scale), c.expected) << c.logical.width << "x" << c.logical.height << " at "
                                                              << c.scale.scale120;
    }
}

TEST(WaylandBuffers, StayWithinTheCeilingAndWholeMultiplesOfTheScale) {
    // Some sizes pass the ceiling only at a larger scale: 3841x2160 at scale 2 asks for 7682x4320,
    // just over 7680x4320. INT32_MAX times any scale above 1 no longer fits in 32 bits.
    const LogicalSize sizes[] = {{3841, 2160}, {100000, 100000}, {16385, 1}, {1, 16385}, {7681, 4321}, {INT32_MAX, 3}};
    const SurfaceScale scales[] = {{120, false}, {240, false}, {360, false}, {960, false}, {150, true}, {300, true}};
    for (const LogicalSize& size : sizes) {
        for (const SurfaceScale& scale : scales) {
            const BufferPlan plan = planBuffer(size, scale);
            const std::string context = std::to_string(size.width) + "x" + std::to_string(size.height) + " at " +
                                        std::to_string(scale.scale120);
            // However large the request, it must be cut down and not turned into an empty plan.
            ASSERT_FALSE(plan.empty()) << context;
            EXPECT_LE(plan.width, kMaxSurfaceSide) << context;
            EXPECT_LE(plan.height, kMaxSurfaceSide) << context;
            EXPECT_LE(int64_t{plan.width} * plan.height, kMaxSurfacePixels) << context;
            EXPECT_EQ(plan.stride, plan.width * 4) << context;
            EXPECT_LE(plan.logicalWidth, size.width) << context;
            EXPECT_LE(plan.logicalHeight, size.height) << context;
            // Wayland requires a buffer's sides to be multiples of its buffer scale, so a cut must
            // shrink the logical size too, not just the pixels. A viewport has no such
            // requirement.
            if (!scale.fractional) {
                EXPECT_EQ(plan.width, plan.logicalWidth * scale.bufferScale()) << context;
                EXPECT_EQ(plan.height, plan.logicalHeight * scale.bufferScale()) << context;
            }
        }
    }
}

TEST(WaylandBuffers, ShareOneCeilingEquallyAmongAllOutputs) {
    constexpr int64_t k8K = int64_t{7680} * 4320;
    EXPECT_EQ(kMaxBufferPixelsInAll, 2 * k8K);
    const int outputs[8] = {};  // only their addresses stand for the outputs
    const auto start = [](BufferBudget& budget, const int* output, LogicalSize size) {
        const BufferPlan plan = planBuffer(size, {120, false}, budget.perBufferFor(output));
        budget.hold(output, int64_t{plan.width} * plan.height);
        return plan;
    };

    // One 8K output has the whole ceiling.
    BufferBudget budget;
    budget.join(&outputs[0]);
    EXPECT_EQ(start(budget, &outputs[0], {7680, 4320}), planBuffer({7680, 4320}, {120, false}));

    // A second comes: until the first gives back, nothing is free for it.
    budget.join(&outputs[1]);
    EXPECT_TRUE(start(budget, &outputs[1], {7680, 4320}).empty());
    // The first starts again within its half, then the second gets the other half.
    EXPECT_EQ(start(budget, &outputs[0], {7680, 4320}).height, 2160);
    EXPECT_EQ(start(budget, &outputs[1], {7680, 4320}).height, 2160);
    EXPECT_EQ(budget.held(), kMaxBufferPixelsInAll);

    // Eight 8K outputs: each an eighth, the whole width in its top rows, never above the ceiling.
    for (int i = 2; i < 8; ++i) budget.join(&outputs[i]);
    for (int i = 0; i < 8; ++i) {
        const BufferPlan plan = start(budget, &outputs[i], {7680, 4320});
        EXPECT_EQ(plan.width, 7680) << i;
        EXPECT_EQ(plan.height, 540) << i;
        EXPECT_LE(budget.held(), kMaxBufferPixelsInAll) << i;
    }

    // Small outputs take what they want, not their share; the rest is there for the others.
    BufferBudget mixed;
    for (int i = 0; i < 3; ++i) mixed.join(&outputs[i]);
    EXPECT_EQ(start(mixed, &outputs[0], {1920, 1080}).height, 1080);
    EXPECT_EQ(start(mixed, &outputs[1], {3840, 2160}).height, 2160);
    EXPECT_EQ(start(mixed, &outputs[2], {7680, 4320}).height, k8K * 2 / 3 / 2 / 7680);
    // One goes: the cut one may grow at its next start, up to its new share.
    mixed.leave(&outputs[1]);
    EXPECT_EQ(mixed.perBufferFor(&outputs[2]), k8K / 2);

    // At scale 2 the cut keeps whole multiples of the scale.
    BufferBudget small(2 * int64_t{1000} * 301);
    small.join(&outputs[0]);
    const BufferPlan scaled = planBuffer({500, 500}, {240, false}, small.perBufferFor(&outputs[0]));
    EXPECT_EQ(scaled.width, 1000);
    EXPECT_EQ(scaled.height, 300);
    EXPECT_EQ(scaled.logicalHeight, 150);
}

// The height is a sixth of the DPI times the scale: 144 DPI gives 24, doubled to 48. At 480 DPI
// and scale 8 that would be 640, which is held to 100.
TEST(WaylandScale, StartsTheFontAtTheDpiHeightTimesTheScale) {
    EXPECT_EQ(startFontHeightForScale(96, {120, false}), 16);
    EXPECT_EQ(startFontHeightForScale(96, {240, false}), 32);
    EXPECT_EQ(startFontHeightForScale(96, {180, true}), 24);
    EXPECT_EQ(startFontHeightForScale(144, {240, false}), 48);
    EXPECT_EQ(startFontHeightForScale(0, {240, false}), 32);  // no DPI known: 96
    EXPECT_EQ(startFontHeightForScale(480, {960, false}), 100);
}

TEST(WaylandInput, EndsTheSaverAsTheX11SaverDoes) {
    SaverInput input(false);
    // The first place the pointer is seen is the reference, however far away it is.
    EXPECT_FALSE(input.pointerAt({1000, 800}));
    EXPECT_FALSE(input.pointerAt({1003, 802}));  // 5: stays
    // Distance is the horizontal plus the vertical offset from the first point, here 3 + 3. The
    // previous point is only one pixel away, so the reference must not follow the pointer.
    EXPECT_TRUE(input.pointerAt({1003, 803}));   // 6: ends
    for (const uint32_t button : {kButtonLeft, kButtonRight, kButtonMiddle}) {
        EXPECT_TRUE(SaverInput(false).buttonPressed(button)) << button;
    }
    // Side and extra buttons are no clicks.
    for (const uint32_t button : {0x113u, 0x114u, 0x115u, 0u}) EXPECT_FALSE(SaverInput(false).buttonPressed(button));
    // The argument tells whether the key is Escape; without the Escape-only setting both kinds end
    // the saver.
    EXPECT_TRUE(SaverInput(false).keyPressed(false));
    EXPECT_TRUE(SaverInput(false).keyPressed(true));
}

TEST(WaylandInput, WithOnlyEscapeNothingButEscapeEndsIt) {
    SaverInput input(true);
    EXPECT_FALSE(input.pointerAt({0, 0}));
    // Far beyond the 6 that would end it in the other mode.
    EXPECT_FALSE(input.pointerAt({500, 500}));
    EXPECT_FALSE(input.buttonPressed(kButtonLeft));
    EXPECT_FALSE(input.keyPressed(false));
    EXPECT_TRUE(input.keyPressed(true));
}

}  // namespace
}  // namespace bw::wayland
