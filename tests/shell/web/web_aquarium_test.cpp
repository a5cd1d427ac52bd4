#include "shell/web/web_aquarium.h"

#include <gtest/gtest.h>

#include <string>

#include "display/terminal/grid_text.h"
#include "display/terminal/terminal_presenter.h"
#include "engine/cell_grid.h"

namespace bw::web {
namespace {

// The page's surface: a grid of a given size, counting the times a picture is drawn and
// invalidated, whichever aquarium it shows.
class FakePagePresenter {
public:
    FakePagePresenter(int32_t columns, int32_t rows) : columns_(columns), rows_(rows) {}
    void setSize(int32_t columns, int32_t rows) {
        columns_ = columns;
        rows_ = rows;
    }
    // What the page's aquarium makes for each aquarium it shows.
    PresenterMaker maker() {
        return [this](AquariumView aquarium) { return std::make_unique<Shown>(*this, aquarium); };
    }

    int draws = 0;
    int invalidations = 0;
    std::string shown;

private:
    class Shown : public Presenter {
    public:
        Shown(FakePagePresenter& page, AquariumView aquarium)
            : page_(page), grid_(page.columns_, page.rows_, aquarium), cells_(aquarium.grid) {}
        void startRenderer(bool snapshotParent) override {
            grid_.setSize(page_.columns_, page_.rows_);
            grid_.startRenderer(snapshotParent);
        }
        int32_t columns() const override { return grid_.columns(); }
        int32_t rows() const override { return grid_.rows(); }
        void drawGridAndPresent() override {
            ++page_.draws;
            page_.shown = gridText(cells_);
        }
        void restoreBackgroundAndClear() override { grid_.restoreBackgroundAndClear(); }
        void stopRenderer() override { grid_.stopRenderer(); }
        void invalidate() override { ++page_.invalidations; }

    private:
        FakePagePresenter& page_;
        SizedGridPresenter grid_;
        const CellGrid& cells_;
    };

    int32_t columns_;
    int32_t rows_;
};

WebOptions optionsFor(const char* query) { return parseWebQuery(query); }

// The page's animation frames: one every 1000/60 ms from start to end, ticks counted.
int64_t runFrames(WebAquarium& aquarium, double from, double to) {
    const int64_t before = aquarium.ticks();
    for (double now = from; now < to; now += 1000.0 / 60.0) aquarium.frame(now);
    return aquarium.ticks() - before;
}

TEST(WebAquariumTest, AStillPictureIsTheGridAfterItsTicksAndIsMadeTheSameAgain) {
    FakePagePresenter presenter(90, 30);
    WebAquarium aquarium(presenter.maker(), optionsFor("seed=11&ticks=150"));
    aquarium.start(0);
    const std::string first = presenter.shown;
    EXPECT_NE(first.find_first_not_of(" \n"), std::string::npos) << "the picture is empty";
    // Drawn once, the last tick's grid: the 150 ticks before it drew nothing.
    EXPECT_EQ(presenter.draws, 1);

    // Frames never move it, nor draw it again.
    EXPECT_EQ(runFrames(aquarium, 0, 5000), 0);
    EXPECT_EQ(aquarium.ticks(), 0);
    EXPECT_EQ(presenter.draws, 1);

    // A resize makes it anew at the new size, drawn once again; back at the first size
    // it is the same picture, though spawners wrote into the drawings and schedules in
    // between.
    presenter.setSize(70, 25);
    aquarium.start(6000);
    EXPECT_NE(presenter.shown, first);
    EXPECT_EQ(presenter.draws, 2);
    presenter.setSize(90, 30);
    aquarium.start(7000);
    EXPECT_EQ(presenter.shown, first);
    EXPECT_EQ(presenter.draws, 3);

    // A lost picture is drawn again, whole, from the same grid.
    aquarium.redraw(8000);
    EXPECT_EQ(presenter.invalidations, 1);
    EXPECT_EQ(presenter.shown, first);
}

TEST(WebAquariumTest, TicksFollowThePagesClockEveryHundredMilliseconds) {
    FakePagePresenter presenter(80, 25);
    WebAquarium aquarium(presenter.maker(), optionsFor("seed=3"));
    aquarium.start(1000);
    // The first tick comes with the start; then one each 100 ms of frames.
    EXPECT_EQ(aquarium.ticks(), 1);
    const int64_t ticks = runFrames(aquarium, 1000, 3000);
    EXPECT_GE(ticks, 19);
    EXPECT_LE(ticks, 20);
    // Frames come every 16.7 ms, so a tick is 100 or 116.7 ms after the last.
    EXPECT_GE(aquarium.tickInterval(), 100);
    EXPECT_LE(aquarium.tickInterval(), 110);
}

TEST(WebAquariumTest, SaysHowLongUntilTheNextTick) {
    FakePagePresenter presenter(80, 25);
    WebAquarium aquarium(presenter.maker(), optionsFor("seed=6"));
    aquarium.start(1000);
    EXPECT_DOUBLE_EQ(aquarium.millisecondsToTick(1000), 100);
    EXPECT_DOUBLE_EQ(aquarium.millisecondsToTick(1070), 30);
    EXPECT_DOUBLE_EQ(aquarium.millisecondsToTick(1150), 0);
    aquarium.pause();
    EXPECT_LT(aquarium.millisecondsToTick(1150), 0);
    aquarium.resume(5000);
    EXPECT_DOUBLE_EQ(aquarium.millisecondsToTick(5000), 0);

    FakePagePresenter stillPresenter(80, 25);
    WebAquarium still(stillPresenter.maker(), optionsFor("seed=6&ticks=5"));
    still.start(0);
    EXPECT_LT(still.millisecondsToTick(0), 0);
}

TEST(WebAquariumTest, HiddenItDoesNotTickAndAfterwardsGoesOnWithoutCatchingUp) {
    FakePagePresenter presenter(80, 25);
    WebAquarium aquarium(presenter.maker(), optionsFor("seed=4"));
    aquarium.start(0);
    runFrames(aquarium, 0, 2000);
    aquarium.pause();
    EXPECT_EQ(runFrames(aquarium, 2000, 62000), 0);
    aquarium.resume(62000);
    // A minute hidden: the next second has its ten ticks, no burst for the minute.
    const int64_t after = runFrames(aquarium, 62000, 63000);
    EXPECT_GE(after, 9);
    EXPECT_LE(after, 11);
    // The hidden minute was no frame: the tick interval still follows 100 ms.
    runFrames(aquarium, 63000, 65000);
    EXPECT_GE(aquarium.tickInterval(), 95);
    EXPECT_LE(aquarium.tickInterval(), 110);
}

TEST(WebAquariumTest, ASlowdownSpacesTheTicksAndSlowsTheAquariumsOwnClock) {
    FakePagePresenter presenter(80, 25);
    WebAquarium aquarium(presenter.maker(), optionsFor("seed=5"));
    aquarium.setSlowdown(3);
    aquarium.start(0);
    const int64_t ticks = runFrames(aquarium, 0, 6000);
    EXPECT_GE(ticks, 19);
    EXPECT_LE(ticks, 20);
    // Each tick is still 100 ms of the aquarium's time, so every sprite moves its usual
    // step per tick: three times slower in all. (A tick interval of 300 would make them
    // take three times the step instead.)
    EXPECT_GE(aquarium.tickInterval(), 95);
    EXPECT_LE(aquarium.tickInterval(), 110);
}

TEST(WebAquariumTest, FullRedrawInvalidatesBeforeEveryTick) {
    FakePagePresenter presenter(80, 25);
    WebAquarium aquarium(presenter.maker(), optionsFor("fullredraw=1"));
    aquarium.start(0);
    runFrames(aquarium, 0, 1000);
    EXPECT_EQ(presenter.invalidations, aquarium.ticks());
}

}  // namespace
}  // namespace bw::web
