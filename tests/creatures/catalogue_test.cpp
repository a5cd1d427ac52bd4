/*
 * Checks the sprite catalogue's ready-made templates against hand-written expectations: sizes,
 * colours, depths, masks and the character drawings themselves. A table of expected values, each
 * with a getter into the catalogue, drives the general tests, and tests for single creatures
 * follow it. Small helpers cut a drawing or mask into rows, treat cells past a ragged edge as
 * transparent, and turn mask letters into palette indices. Googletest builds a new fixture for
 * each test, so one that rewrites templates, such as by giving the whales their spout frames,
 * leaves the others unaffected.
 */
#include "creatures/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace bw {
namespace {

// Zero cannot mark "no colour", because it is a real default colour: the fish templates expect it.
constexpr int32_t kNoColor = -1;

// Empty rows are kept, so row numbers match the drawing: "a\n" gives "a" and "", and empty text
// gives one empty row. The result always has at least one row, but a trailing newline counts as
// one row more.
std::vector<std::string> rowsOf(std::string_view text) {
    std::vector<std::string> rows;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        rows.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return rows;
        start = end + 1;
    }
}

// A space is no more visible than "$", but the two are not alike: "$" lets the background through,
// while a space is an opaque blank inside the outline. Tests about outlines therefore compare with
// '$' directly instead of calling this.
bool visible(char c) { return c != '$' && c != ' '; }

// Rows of a drawing may differ in length, so reading past an end is normal here and gives a
// transparent cell. An unsigned column that wrapped below zero also lands in this branch.
char cellOf(const std::vector<std::string>& rows, size_t row, size_t column) {
    if (row >= rows.size() || column >= rows[row].size()) return '$';
    return rows[row][column];
}

// Palette index of a colour letter of the effective mask, kNoColor for anything else.
int32_t letterColor(char letter) {
    // The position in the string gives the index: 'b' is 0 + 1 = 1 and 'w' is 6 + 1 = 7, while in
    // the bright string 'C' is 2 + 9 = 11 and 'W' is 6 + 9 = 15. No letter gives 0 or 8, so those
    // two can only come from a sprite's default colour.
    constexpr std::string_view kDark = "bgcrmyw";
    constexpr std::string_view kBright = "BGCRMYW";
    if (const size_t i = kDark.find(letter); i != std::string_view::npos) {
        return static_cast<int32_t>(i) + 1;
    }
    if (const size_t i = kBright.find(letter); i != std::string_view::npos) {
        return static_cast<int32_t>(i) + 9;
    }
    return kNoColor;
}

// The colour the mask gives frame cell (row, column), or kNoColor when it falls to the default.
int32_t maskColor(const Sprite& sprite, size_t row, size_t column) {
    // Without a mask every cell takes the default colour.
    if (!sprite.mask) return kNoColor;
    // A mask that is shorter or narrower than the frame is fine: cellOf answers '$' there, which
    // is no colour letter, so the cell falls to the default.
    return letterColor(cellOf(rowsOf(*sprite.mask), row, column));
}

// The mask wins over the sprite's own colour. Use maskColor instead where a cell that silently
// falls to the default should count as a failure.
int32_t effectiveColor(const Sprite& sprite, size_t row, size_t column) {
    const int32_t fromMask = maskColor(sprite, row, column);
    return fromMask == kNoColor ? sprite.color : fromMask;
}

// Calls visit(row, column) for every visible cell of every frame of the sprite.
template <typename Visit>
void forEachVisibleCell(const Sprite& sprite, Visit visit) {
    // The visitor gets no frame number because one mask serves all frames, so a position that is
    // visible in several frames is visited once for each of them.
    for (const std::string& frame : sprite.frames) {
        const std::vector<std::string> rows = rowsOf(frame);
        for (size_t r = 0; r < rows.size(); ++r) {
            for (size_t c = 0; c < rows[r].size(); ++c) {
                if (visible(rows[r][c])) visit(r, c);
            }
        }
    }
}

// Measures the longest row, since shorter rows may leave out their transparent tail. Empty text
// has width 0.
int32_t widthOf(std::string_view frame) {
    size_t widest = 0;
    for (const std::string& row : rowsOf(frame)) widest = std::max(widest, row.size());
    return static_cast<int32_t>(widest);
}

// Which column a visitor shows first when it comes in from the side.
enum class Enters { NotAtAll, LastColumn, FirstColumn, BothSides };

// The expectations for one template. The entry holds a getter rather than a sprite, so the same
// static table works on the catalogue of whichever fixture is running.
struct Expected {
    // Compared letter for letter with the stored name, so odd spellings such as "castel" and
    // "wale2left" are part of the expectation. It is not a unique key: both credit sprites are
    // called "credit".
    const char* name;
    // A plain function pointer, which the lambdas in the table convert to because they capture
    // nothing.
    Sprite& (*get)(Catalogue&);
    size_t frames;
    int32_t rows;
    int32_t columns;
    int32_t color;
    int32_t depth;
    int32_t facingRight;
    // Read only by TheColumnThatEntersFirstDrawsSomething, to choose which edge columns must draw.
    Enters enters;
};

// The argument is pasted after "art.", so an indexed member such as ship[kRight] works as well as
// a plain one.
#define TEMPLATE(member) [](Catalogue& art) -> Sprite& { return art.member; }

// Fish entries follow the order of fishTable, with right-facing ones at even indices. A template
// missing from this list is skipped by the tests that loop over it.
const Expected kTemplates[] = {
    {"water_lines", TEMPLATE(water), 1, 1, 0, 3, 22, 1, Enters::NotAtAll},
    {"castel", TEMPLATE(castle), 1, 13, 31, 8, 22, 1, Enters::NotAtAll},
    {"diver", TEMPLATE(diver), 1, 14, 14, 7, 0, 1, Enters::NotAtAll},
    {"skull", TEMPLATE(skull), 1, 3, 7, 7, 0, 1, Enters::NotAtAll},
    {"UFO", TEMPLATE(ufo), 14, 8, 19, 2, 0, 1, Enters::BothSides},
    {"ship2right", TEMPLATE(ship[kRight]), 1, 6, 25, 15, 21, 1, Enters::LastColumn},
    {"ship2left", TEMPLATE(ship[kLeft]), 1, 6, 25, 15, 21, 0, Enters::FirstColumn},
    {"whale2right", TEMPLATE(whale[kRight]), 1, 4, 19, 15, 20, 1, Enters::LastColumn},
    {"wale2left", TEMPLATE(whale[kLeft]), 1, 4, 19, 15, 20, 0, Enters::FirstColumn},
    {"shark2right", TEMPLATE(shark[kRight]), 1, 10, 53, 3, 2, 1, Enters::LastColumn},
    {"shark2left", TEMPLATE(shark[kLeft]), 1, 10, 53, 3, 2, 0, Enters::FirstColumn},
    {"monster2right", TEMPLATE(monster[kRight]), 4, 5, 66, 10, 0, 1, Enters::LastColumn},
    {"monster2left", TEMPLATE(monster[kLeft]), 4, 5, 66, 10, 0, 0, Enters::FirstColumn},
    {"ducks2right", TEMPLATE(ducks[kRight]), 3, 3, 31, 15, 0, 1, Enters::LastColumn},
    {"ducks2left", TEMPLATE(ducks[kLeft]), 3, 3, 31, 15, 0, 0, Enters::FirstColumn},
    {"swan2right", TEMPLATE(swan[kRight]), 1, 7, 11, 15, 0, 1, Enters::LastColumn},
    {"swan2left", TEMPLATE(swan[kLeft]), 1, 7, 11, 15, 0, 0, Enters::FirstColumn},
    {"splat", TEMPLATE(splat), 5, 5, 16, 12, 0, 1, Enters::NotAtAll},
    {"bigfish2right", TEMPLATE(bigFish[kRight]), 1, 14, 34, 14, 0, 1, Enters::LastColumn},
    {"bigfish2left", TEMPLATE(bigFish[kLeft]), 1, 14, 34, 14, 0, 0, Enters::FirstColumn},
    {"credit", TEMPLATE(creditRising), 7, 7, 47, 7, 0, 1, Enters::NotAtAll},
    {"credit", TEMPLATE(creditBanner), 1, 7, 47, 7, 0, 1, Enters::NotAtAll},
    {"fish01", TEMPLATE(fishTable[0]), 1, 6, 14, 0, 0, 1, Enters::LastColumn},
    {"fish02", TEMPLATE(fishTable[1]), 1, 6, 14, 0, 0, 0, Enters::FirstColumn},
    {"fish03", TEMPLATE(fishTable[2]), 1, 5, 7, 0, 0, 1, Enters::LastColumn},
    {"fish04", TEMPLATE(fishTable[3]), 1, 5, 7, 0, 0, 0, Enters::FirstColumn},
    {"fish05", TEMPLATE(fishTable[4]), 1, 5, 16, 0, 0, 1, Enters::LastColumn},
    {"fish06", TEMPLATE(fishTable[5]), 1, 5, 16, 0, 0, 0, Enters::FirstColumn},
    {"fish07", TEMPLATE(fishTable[6]), 1, 3, 5, 0, 0, 1, Enters::LastColumn},
    {"fish08", TEMPLATE(fishTable[7]), 1, 3, 5, 0, 0, 0, Enters::FirstColumn},
    {"fish09", TEMPLATE(fishTable[8]), 1, 3, 9, 0, 0, 1, Enters::LastColumn},
    {"fish10", TEMPLATE(fishTable[9]), 1, 3, 9, 0, 0, 0, Enters::FirstColumn},
    {"fish11", TEMPLATE(fishTable[10]), 1, 5, 6, 0, 0, 1, Enters::LastColumn},
    {"fish12", TEMPLATE(fishTable[11]), 1, 5, 6, 0, 0, 0, Enters::FirstColumn},
    {"fish13", TEMPLATE(fishTable[12]), 1, 3, 5, 0, 0, 1, Enters::LastColumn},
    {"fish14", TEMPLATE(fishTable[13]), 1, 3, 5, 0, 0, 0, Enters::FirstColumn},
    {"fish15", TEMPLATE(fishTable[14]), 1, 3, 5, 0, 0, 1, Enters::LastColumn},
    {"fish16", TEMPLATE(fishTable[15]), 1, 3, 5, 0, 0, 0, Enters::FirstColumn},
    {"fish17", TEMPLATE(fishTable[16]), 1, 1, 8, 0, 0, 1, Enters::LastColumn},
    {"fish18", TEMPLATE(fishTable[17]), 1, 1, 8, 0, 0, 0, Enters::FirstColumn},
};

#undef TEMPLATE

// A catalogue of the test's own, made from the drawings at the first look.
class CatalogueTest : public ::testing::Test {
protected:
    // Tests write through the returned reference and compare addresses taken from separate calls,
    // so until a reset each call has to give the same object.
    Catalogue& catalogue() { return templates_.get(random_); }
    // Every template made again from the drawings.
    void resetCatalogue() {
        // Replacing the holder drops all edits made to the old templates, and the call after it
        // builds the new ones at once. Fetch references again through catalogue() after this.
        templates_ = Templates();
        catalogue();
    }

private:
    // Building the templates takes a random source, and no seed is fixed here, so the expectations
    // must hold whatever numbers it gives.
    RandomSource random_ = secureRandomSource();
    Templates templates_;
};

TEST_F(CatalogueTest, EveryTemplateHasTheSizeColourDepthAndFacingOfTheTable) {
    for (const Expected& e : kTemplates) {
        SCOPED_TRACE(e.name);
        Sprite& sprite = e.get(catalogue());
        // Fatal on purpose: the next line dereferences the name.
        ASSERT_TRUE(sprite.name.has_value());
        EXPECT_EQ(*sprite.name, e.name);
        EXPECT_EQ(sprite.frames.size(), e.frames);
        // These are the sizes as built. The whale, for example, is expected to have 4 rows here
        // but 7 once buildSpoutFrames has replaced its frames.
        EXPECT_EQ(sprite.height(), e.rows);
        EXPECT_EQ(sprite.width(), e.columns);
        EXPECT_EQ(sprite.color, e.color);
        EXPECT_EQ(sprite.depth, e.depth);
        EXPECT_EQ(sprite.facingRight, e.facingRight);
    }
}

// Guards the fields that the table does not list, so that a template which starts to set one of
// them is noticed.
TEST_F(CatalogueTest, TemplatesKeepTheFreshSpriteDefaultsForEveryOtherField) {
    for (const Expected& e : kTemplates) {
        SCOPED_TRACE(e.name);
        const Sprite& sprite = e.get(catalogue());
        EXPECT_FALSE(sprite.live);
        EXPECT_EQ(sprite.lifetime, -1);
        EXPECT_EQ(sprite.framePeriod, -1);
        EXPECT_EQ(sprite.underwater, 0);
        EXPECT_FALSE(sprite.bounceTop);
        EXPECT_FALSE(sprite.bounceBottom);
        EXPECT_EQ(sprite.hitDx, 0);
        EXPECT_EQ(sprite.hitDy, 0);
        EXPECT_EQ(sprite.param1, 0);
        EXPECT_EQ(sprite.param2, 0);
        EXPECT_EQ(sprite.param3, 0);
        EXPECT_EQ(sprite.onFrame, nullptr);
        EXPECT_EQ(sprite.onDeath, nullptr);
        EXPECT_EQ(sprite.onCollide, nullptr);
        // Later tests dereference the mask of a template without asking first, which relies on
        // this.
        EXPECT_TRUE(sprite.mask.has_value());
    }
}

// A visitor comes in with only its leading column on the grid; if that column were all
// transparent it would draw nothing and be removed at once.
TEST_F(CatalogueTest, TheColumnThatEntersFirstDrawsSomething) {
    for (const Expected& e : kTemplates) {
        if (e.enters == Enters::NotAtAll) continue;
        SCOPED_TRACE(e.name);
        Sprite& sprite = e.get(catalogue());
        const std::vector<std::string> rows = rowsOf(sprite.frames.front());
        // Any character but '$' counts here, even a space, because the question is whether the
        // column holds anything that is not transparent. Rows too short to reach the column add
        // nothing.
        auto drawsIn = [&](size_t column) {
            return std::any_of(rows.begin(), rows.end(), [&](const std::string& row) {
                return column < row.size() && row[column] != '$';
            });
        };
        const size_t last = static_cast<size_t>(sprite.width()) - 1;
        // Both conditions are written as "not the other side", so BothSides passes each of them
        // and the UFO has its first and its last column checked.
        if (e.enters != Enters::FirstColumn) {
            EXPECT_TRUE(drawsIn(last)) << "last column";
        }
        if (e.enters != Enters::LastColumn) {
            EXPECT_TRUE(drawsIn(0)) << "first column";
        }
    }
}

TEST_F(CatalogueTest, OnlyFishNamesBeginWithFish) {
    const Catalogue& art = catalogue();
    for (const Expected& e : kTemplates) {
        const Sprite* sprite = &e.get(catalogue());
        // Membership is decided by address, not by name, so the check works both ways: each fish
        // in the table must have the prefix, and no other listed template may. "bigfish2right"
        // passes because it merely contains "fish".
        const bool inFishTable =
            sprite >= art.fishTable.data() && sprite < art.fishTable.data() + art.fishTable.size();
        EXPECT_EQ(std::string_view(*sprite->name).starts_with("fish"), inFishTable) << e.name;
    }
}

TEST_F(CatalogueTest, TheFishTableAlternatesFacingAndHoldsMirrorImages) {
    // Swaps a character for the one at the same position in the second string, so '(' becomes ')'
    // and '/' becomes '\'. Characters not listed, among them '$' and the space, are their own
    // mirror image.
    auto mirrored = [](char c) {
        constexpr std::string_view kFrom = "()<>/\\[]{}`'";
        constexpr std::string_view kTo = ")(><\\/][}{'`";
        const size_t i = kFrom.find(c);
        return i == std::string_view::npos ? c : kTo[i];
    };
    Catalogue& art = catalogue();
    // Walks the table in pairs, the right-facing fish at i and its mirror image at i + 1, which
    // needs an even number of entries.
    for (size_t i = 0; i < art.fishTable.size(); i += 2) {
        Sprite& right = art.fishTable[i];
        Sprite& left = art.fishTable[i + 1];
        SCOPED_TRACE(*right.name);
        EXPECT_EQ(right.facingRight, 1);
        EXPECT_EQ(left.facingRight, 0);
        // The mirrored column is worked out from one shared width, so comparing cells makes no
        // sense if the widths differ.
        ASSERT_EQ(right.width(), left.width());
        const size_t width = static_cast<size_t>(right.width());
        const std::vector<std::string> r = rowsOf(right.frames.front());
        const std::vector<std::string> l = rowsOf(left.frames.front());
        const std::vector<std::string> rm = rowsOf(*right.maskSource);
        const std::vector<std::string> lm = rowsOf(*left.maskSource);
        ASSERT_EQ(r.size(), l.size());
        for (size_t row = 0; row < r.size(); ++row) {
            for (size_t col = 0; col < width; ++col) {
                // In a fish 14 columns wide, column 0 is matched with 13 and column 6 with 7.
                const size_t mirror = width - 1 - col;
                EXPECT_EQ(cellOf(l, row, mirror), mirrored(cellOf(r, row, col)))
                    << "row " << row << " col " << col;
                // Past the end of the mask this reads a space, not cellOf's '$', so a mask row
                // that stops early equals one padded with blanks.
                const char rightClass = row < rm.size() && col < rm[row].size() ? rm[row][col] : ' ';
                const char leftClass = row < lm.size() && mirror < lm[row].size() ? lm[row][mirror] : ' ';
                // Mask classes matter only under visible characters; the two masks may differ
                // where nothing is seen.
                if (visible(cellOf(r, row, col))) {
                    EXPECT_EQ(leftClass, rightClass) << "row " << row << " col " << col;
                }
            }
        }
    }
}

// The mask classes that a pair of mirrored fish must use, no more and no fewer.
struct FishClasses {
    // The right-facing fish of the pair; the test also checks the entry after it.
    size_t index;
    // Must be in ascending order without repeats, because it is compared with the contents of a
    // sorted set.
    std::string_view classes;
};

const FishClasses kFishClasses[] = {
    {0, "1234567"}, {2, "1234567"}, {4, "123456"}, {6, "13456"},
    {8, "1234567"}, {10, "1234567"}, {12, "1234567"}, {14, "146"}, {16, "1246"},
};

TEST_F(CatalogueTest, FishMasksUseExactlyTheirListedClasses) {
    Catalogue& art = catalogue();
    for (const FishClasses& f : kFishClasses) {
        for (size_t i : {f.index, f.index + 1}) {
            const Sprite& fish = art.fishTable[i];
            SCOPED_TRACE(*fish.name);
            std::set<char> used;
            for (char c : *fish.maskSource) {
                // Line breaks and blanks only lay out the mask and are not classes.
                if (c == '\n' || c == ' ') continue;
                EXPECT_TRUE(c >= '1' && c <= '9') << "mask holds '" << c << "'";
                used.insert(c);
            }
            // The set sorts and removes repeats: the mask "61212141" becomes "1246", which is what
            // the entry for index 16 lists.
            EXPECT_EQ(std::string(used.begin(), used.end()), f.classes);
        }
    }
}

// The mask has one class for each of the eight characters, and the left-facing mask is the
// right-facing one read backwards.
TEST_F(CatalogueTest, TheOneRowFishAreWrittenOutExactly) {
    Catalogue& art = catalogue();
    EXPECT_EQ(art.fishTable[16].frames.front(), R"(><{{{{">)");
    EXPECT_EQ(*art.fishTable[16].maskSource, "61212141");
    EXPECT_EQ(art.fishTable[17].frames.front(), R"(<"}}}}><)");
    EXPECT_EQ(*art.fishTable[17].maskSource, "14121216");
}

// Every visible character of these drawings takes its colour from the mask, so a fish
// drawn in its default black never has an invisible part.
TEST_F(CatalogueTest, NoVisibleCharacterFallsToTheDefaultColour) {
    std::vector<Sprite*> sprites = {&catalogue().ufo};
    for (Sprite& fish : catalogue().fishTable) sprites.push_back(&fish);
    for (Sprite& ducks : catalogue().ducks) sprites.push_back(&ducks);
    for (Sprite& bigFish : catalogue().bigFish) sprites.push_back(&bigFish);
    for (Sprite* sprite : sprites) {
        SCOPED_TRACE(*sprite->name);
        forEachVisibleCell(*sprite, [&](size_t r, size_t c) {
            // letterColor knows no digits, so this also fails if a class digit from maskSource is
            // still in the effective mask instead of a colour letter.
            EXPECT_NE(maskColor(*sprite, r, c), kNoColor) << "row " << r << " col " << c;
        });
    }
}

// What the scene does to a whale at every start: five plain frames, then the seven spout stages.
void buildSpoutFrames(Sprite& whale, Facing facing) {
    const std::string body(whaleBody(facing));
    // Without this the frame from the template would stay in front and the whale would have 13
    // frames instead of 12.
    whale.clearFrames();
    // The three line breaks stand in for the three rows of a spout piece, so the body lies in rows
    // 3 to 6 of all frames and does not jump when the spout begins.
    for (int i = 0; i < 5; ++i) whale.addFrame("\n\n\n" + body);
    for (int stage = 0; stage < 7; ++stage) whale.addFrame(std::string(spoutPiece(facing, stage)) + body);
}

// The mask is laid out for the tall spouting frames, not for the four-row body of the template:
// body row 0 belongs to mask row 3. Colours of a whale are therefore only meaningful after
// buildSpoutFrames.
TEST_F(CatalogueTest, TheWhaleAsBuiltHasItsBodyUnderASevenRowMask) {
    for (Facing facing : {kRight, kLeft}) {
        Sprite& whale = catalogue().whale[facing];
        SCOPED_TRACE(*whale.name);
        EXPECT_EQ(whale.frames.front(), whaleBody(facing));
        EXPECT_EQ(rowsOf(*whale.maskSource).size(), 7u);
    }
}

TEST_F(CatalogueTest, EveryVisibleCellOfASpoutingWhaleIsColouredByItsMask) {
    for (Facing facing : {kRight, kLeft}) {
        Sprite& whale = catalogue().whale[facing];
        SCOPED_TRACE(*whale.name);
        buildSpoutFrames(whale, facing);
        ASSERT_EQ(whale.frames.size(), 12u);
        EXPECT_EQ(whale.height(), 7);
        EXPECT_EQ(whale.width(), 19);
        bool eyeSeen = false;
        for (size_t f = 0; f < whale.frames.size(); ++f) {
            const std::vector<std::string> rows = rowsOf(whale.frames[f]);
            ASSERT_EQ(rows.size(), 7u) << "frame " << f;
            for (size_t r = 0; r < rows.size(); ++r) {
                for (size_t c = 0; c < rows[r].size(); ++c) {
                    if (!visible(rows[r][c])) continue;
                    // Asks for the mask's colour and not the effective one, because the whale's
                    // default is 15 too: a body cell the mask forgot would otherwise pass as part
                    // of the eye.
                    const int32_t color = maskColor(whale, r, c);
                    // Rows 0 to 2 belong to the spout, whose colour 11 is the mask letter 'C'. The
                    // body starts at row 3.
                    if (r < 3) {
                        EXPECT_EQ(color, 11) << "spout cell, frame " << f << " row " << r << " col " << c;
                    } else {
                        // Light grey, not the blue that sinks into the black water.
                        EXPECT_TRUE(color == 7 || color == 15)
                            << "body cell, frame " << f << " row " << r << " col " << c;
                        // Remembers that some cell was bright. Without the check after the loops,
                        // a mask that coloured the whole body 7 and left out the eye would pass.
                        eyeSeen = eyeSeen || color == 15;
                    }
                }
            }
        }
        EXPECT_TRUE(eyeSeen);
    }
}

// What one row of a spout piece must contain, given relative to the stem so that the same table
// serves both facings.
struct SpoutRow {
    std::vector<int> drawn;  // columns relative to the stem that hold a visible character
    // Asks for an opaque blank at the stem instead of '$', in rows that draw on both sides of it.
    // When false, the stem cell gets no check beyond those on the drawn columns.
    bool spaceAtStem;
};

// The stages of the spout: rising from the blowhole, fanning out, falling back as drops.
const SpoutRow kSpoutStages[7][3] = {
    {{{}, false}, {{}, false}, {{0}, false}},
    {{{}, false}, {{0}, false}, {{0}, false}},
    {{{-1, 1}, true}, {{-1, 0, 1}, false}, {{0}, false}},
    {{{-1, 1}, true}, {{-2, -1, 0, 1, 2}, false}, {{0}, false}},
    {{{-1, 1}, true}, {{-3, -2, -1, 0, 1, 2, 3}, false}, {{-3, 0, 3}, false}},
    {{{}, false}, {{-2, -1, 1, 2}, true}, {{-3, 0, 3}, false}},
    {{{}, false}, {{}, false}, {{-3, 3}, false}},
};

TEST_F(CatalogueTest, SpoutPiecesDrawExactlyTheStagePositionsAroundTheStem) {
    for (Facing facing : {kRight, kLeft}) {
        // The two columns mirror each other in a body 19 wide: 14 + 4 = 18, the last column.
        const int stem = facing == kRight ? 14 : 4;
        for (int stage = 0; stage < 7; ++stage) {
            SCOPED_TRACE(::testing::Message() << (facing == kRight ? "right" : "left") << " stage " << stage);
            const std::string_view piece = spoutPiece(facing, stage);
            // Three line breaks, the last one at the very end, are what puts the whale's body on
            // row 3 when it is appended to the piece.
            ASSERT_EQ(std::count(piece.begin(), piece.end(), '\n'), 3);
            ASSERT_TRUE(piece.ends_with('\n'));
            // The final line break is cut off first, since rowsOf would count an empty fourth row
            // after it.
            const std::vector<std::string> rows = rowsOf(piece.substr(0, piece.size() - 1));
            ASSERT_EQ(rows.size(), 3u);
            for (size_t r = 0; r < 3; ++r) {
                const SpoutRow& expected = kSpoutStages[stage][r];
                const std::string& row = rows[r];
                std::vector<int> drawn;
                for (size_t c = 0; c < row.size(); ++c) {
                    // For the right-facing whale, characters at columns 13 and 15 are recorded as
                    // -1 and 1.
                    if (visible(row[c])) drawn.push_back(static_cast<int>(c) - stem);
                }
                EXPECT_EQ(drawn, expected.drawn) << "row " << r << ": " << row;
                if (expected.spaceAtStem) {
                    EXPECT_EQ(cellOf(rows, r, static_cast<size_t>(stem)), ' ') << "row " << r;
                }
                const size_t first = row.find_first_not_of('$');
                if (expected.drawn.empty()) {
                    // An empty row and one made only of "$" both count as drawing nothing.
                    EXPECT_EQ(first, std::string::npos) << "row " << r << ": " << row;
                } else {
                    // "$" up to the first drawn character and nothing after the last one.
                    EXPECT_EQ(first, static_cast<size_t>(stem + expected.drawn.front())) << "row " << r;
                    // Stage 4, row 1 spans -3 to 3. Facing left it must start at column 4 - 3 = 1
                    // and be 4 + 3 + 1 = 8 characters long.
                    EXPECT_EQ(row.size(), static_cast<size_t>(stem + expected.drawn.back() + 1)) << "row " << r;
                }
            }
        }
    }
}

// Stages run from 0 to 6, and these are the nearest values outside on each side. Such a stage must
// give an empty piece.
TEST_F(CatalogueTest, SpoutPiecesOutsideTheSevenStagesAreEmpty) {
    EXPECT_TRUE(spoutPiece(kRight, -1).empty());
    EXPECT_TRUE(spoutPiece(kLeft, 7).empty());
}

TEST_F(CatalogueTest, WhaleBodiesHaveTheirBlowholeOverTheStem) {
    for (Facing facing : {kRight, kLeft}) {
        const std::vector<std::string> rows = rowsOf(whaleBody(facing));
        ASSERT_EQ(rows.size(), 4u);
        EXPECT_EQ(widthOf(whaleBody(facing)), 19);
        // Body row 0 becomes row 3 under a spout, so this cell lies directly below the column that
        // the spout pieces are centred on.
        EXPECT_TRUE(visible(cellOf(rows, 0, facing == kRight ? 14 : 4)));
    }
}

// Every drawing with an outline, as built (the whales' spout drops and the splat's are
// scattered on purpose and have none).
std::vector<Sprite*> outlinedTemplates(Catalogue& art) {
    // The pointers refer to sprites inside the given catalogue and are good only as long as those
    // are. Besides the splat, the water and both credit sprites are left out.
    std::vector<Sprite*> all = {&art.castle, &art.diver, &art.skull, &art.ufo};
    for (auto* pair : {&art.ship, &art.whale, &art.shark, &art.monster, &art.ducks, &art.swan, &art.bigFish}) {
        for (Sprite& sprite : *pair) all.push_back(&sprite);
    }
    for (Sprite& fish : art.fishTable) all.push_back(&fish);
    return all;
}

// "$" shapes the outline from outside; one enclosed by drawn cells would let whatever swims
// behind show through the body. Every "$" must reach the edge of the box through other "$"
// cells (cells past the end of a row count as "$").
TEST_F(CatalogueTest, TransparentCellsLieOnlyOutsideTheOutline) {
    for (Sprite* sprite : outlinedTemplates(catalogue())) {
        SCOPED_TRACE(*sprite->name);
        // The fill below needs at least one column, which each sprite in the list has; the water,
        // with an expected width of 0, could not be checked this way.
        const size_t width = static_cast<size_t>(sprite->width());
        for (size_t f = 0; f < sprite->frames.size(); ++f) {
            const std::vector<std::string> rows = rowsOf(sprite->frames[f]);
            const size_t height = rows.size();
            // One flag for each cell of the box, row after row, so cell (r, c) is at r * width +
            // c.
            std::vector<bool> outside(height * width, false);
            std::vector<std::pair<size_t, size_t>> todo;
            auto visit = [&](size_t r, size_t c) {
                // Cells are marked when they are put on the list, not when they are taken off, so
                // none is queued twice and the loop ends.
                if (cellOf(rows, r, c) != '$' || outside[r * width + c]) return;
                outside[r * width + c] = true;
                todo.emplace_back(r, c);
            };
            // The fill starts from every transparent cell on the four edges of the box and spreads
            // inward.
            for (size_t r = 0; r < height; ++r) {
                visit(r, 0);
                visit(r, width - 1);
            }
            for (size_t c = 0; c < width; ++c) {
                visit(0, c);
                visit(height - 1, c);
            }
            while (!todo.empty()) {
                const auto [r, c] = todo.back();
                todo.pop_back();
                // Only the four direct neighbours are followed, so a pocket that touches the
                // outside just at a corner counts as enclosed. The comparisons also keep the
                // unsigned indices from wrapping at row or column 0.
                if (r > 0) visit(r - 1, c);
                if (r + 1 < height) visit(r + 1, c);
                if (c > 0) visit(r, c - 1);
                if (c + 1 < width) visit(r, c + 1);
            }
            for (size_t r = 0; r < height; ++r) {
                for (size_t c = 0; c < width; ++c) {
                    // A transparent cell that the fill never reached is shut in by the drawing.
                    EXPECT_FALSE(cellOf(rows, r, c) == '$' && !outside[r * width + c])
                        << "frame " << f << " row " << r << " col " << c << ": " << rows[r];
                }
            }
        }
    }
}

// Blue and dark grey on the black background read as holes, not as a creature. The visitors that
// carry their own colours (fish, big fish, UFO by class; the diver's blue boots) are not listed.
TEST_F(CatalogueTest, LargeVisitorsAndTheSkullAvoidColoursThatSinkIntoBlack) {
    // 0 is black itself, and 1 and 9 are the mask letters 'b' and 'B'. 8 has no letter, so it
    // could only come in as a default colour, as it does for the castle, which is not checked
    // here.
    const std::set<int32_t> dim = {0, 1, 8, 9};
    Catalogue& art = catalogue();
    // This has to come before the colour check: only the seven-row frames line up with the whale's
    // mask.
    for (Facing facing : {kRight, kLeft}) buildSpoutFrames(art.whale[facing], facing);
    std::vector<Sprite*> sprites = {&art.skull};
    for (auto* pair : {&art.ship, &art.whale, &art.shark, &art.monster, &art.ducks, &art.swan}) {
        for (Sprite& sprite : *pair) sprites.push_back(&sprite);
    }
    for (Sprite* sprite : sprites) {
        SCOPED_TRACE(*sprite->name);
        forEachVisibleCell(*sprite, [&](size_t r, size_t c) {
            // Uses the effective colour, so cells that the mask leaves to the default are judged
            // as well.
            EXPECT_EQ(dim.count(effectiveColor(*sprite, r, c)), 0u) << "row " << r << " col " << c;
        });
    }
}

// The serpent's humps are solid: the waves behind must not show under a hump, between its
// flanks. A "$" cell between drawn cells of its row with the body above it in its column would.
TEST_F(CatalogueTest, TheSeaSerpentsHumpsHideTheWaterBehindThem) {
    for (const Sprite& monster : catalogue().monster) {
        SCOPED_TRACE(*monster.name);
        for (size_t f = 0; f < monster.frames.size(); ++f) {
            const std::vector<std::string> rows = rowsOf(monster.frames[f]);
            // Row 0 has nothing above it that could cover a cell.
            for (size_t r = 1; r < rows.size(); ++r) {
                const std::string& row = rows[r];
                const size_t first = row.find_first_not_of('$');
                const size_t last = row.find_last_not_of('$');
                for (size_t c = first + 1; c < last; ++c) {
                    if (row[c] != '$') continue;
                    bool covered = false;
                    // Looks at all rows above, not just the next one, and counts spaces as body.
                    // cellOf is needed because an upper row may be shorter than this column.
                    for (size_t above = 0; above < r; ++above) covered = covered || cellOf(rows, above, c) != '$';
                    EXPECT_FALSE(covered) << "frame " << f << " row " << r << " col " << c << ": " << row;
                }
            }
        }
    }
}

struct Teeth {
    Facing facing;
    // The two columns are not mirror images: in a shark 53 wide, the mirror of 50 is 52 - 50 = 2,
    // not 3. Change each one separately.
    size_t column;
};

TEST_F(CatalogueTest, SharkTeethLieWhereItsBiteProbes) {
    for (const Teeth& t : {Teeth{kRight, 50}, Teeth{kLeft, 3}}) {
        const Sprite& shark = catalogue().shark[t.facing];
        SCOPED_TRACE(*shark.name);
        const std::vector<std::string> rows = rowsOf(shark.frames.front());
        EXPECT_TRUE(visible(cellOf(rows, 7, t.column)));
        // The shark's default colour is 3, so 15 can only come from the mask, which must therefore
        // reach row 7. Together with the limit of 8 rows below, that fixes the mask at exactly 8
        // rows.
        EXPECT_EQ(effectiveColor(shark, 7, t.column), 15);
        const std::vector<std::string> mask = rowsOf(*shark.mask);
        EXPECT_LE(mask.size(), 8u) << "the mask covers only the rows it colours";
        EXPECT_NE(mask[5].find('R'), std::string::npos) << "the eye";
    }
}

TEST_F(CatalogueTest, SplatEndsOnTwoEqualFramesAllInLightRed) {
    Sprite& splat = catalogue().splat;
    ASSERT_EQ(splat.frames.size(), 5u);
    // The last picture is held for two frames, so the splat has only four different stages at
    // most.
    EXPECT_EQ(splat.frames[3], splat.frames[4]);
    EXPECT_NE(splat.frames[0], splat.frames[3]);
    for (const std::string& frame : splat.frames) {
        const std::vector<std::string> rows = rowsOf(frame);
        EXPECT_EQ(rows.size(), 5u);
        for (size_t r = 0; r < rows.size(); ++r) {
            // Covers blank and transparent cells too, so no position within a frame may have a
            // mask letter for another colour.
            for (size_t c = 0; c < rows[r].size(); ++c) EXPECT_EQ(effectiveColor(splat, r, c), 12);
        }
    }
}

TEST_F(CatalogueTest, TheUfoRunningLightLeavesOneLightDarkPerFrame) {
    Sprite& ufo = catalogue().ufo;
    ASSERT_EQ(ufo.frames.size(), 14u);
    const std::vector<std::string> first = rowsOf(ufo.frames[0]);
    // The first light, in row 3 at column 3, sets the colour that all 13 lights up to column 15
    // must share. A differing one would spoil the effect of a gap running along the row.
    const int32_t lightColor = effectiveColor(ufo, 3, 3);
    for (size_t column = 3; column <= 15; ++column) {
        EXPECT_TRUE(visible(first[3][column])) << "light " << column;
        EXPECT_EQ(effectiveColor(ufo, 3, column), lightColor) << "light " << column;
    }
    for (size_t k = 1; k < 14; ++k) {
        SCOPED_TRACE(::testing::Message() << "frame " << k);
        const std::vector<std::string> rows = rowsOf(ufo.frames[k]);
        ASSERT_EQ(rows.size(), first.size());
        for (size_t r = 0; r < rows.size(); ++r) {
            if (r != 3) {
                EXPECT_EQ(rows[r], first[r]);
                continue;
            }
            for (size_t column = 0; column < first[3].size(); ++column) {
                // Frame 0 has all lights on. Frame k darkens column 2 + k, from 3 in frame 1 to 15
                // in frame 13. The dark light is a space and not '$', so the background does not
                // show through the hull.
                const char expected = column == 2 + k ? ' ' : first[3][column];
                EXPECT_EQ(rows[3][column], expected) << "column " << column;
            }
        }
    }
}

TEST_F(CatalogueTest, SeaSerpentFramesKeepItsHeadInPlaceAndOnlyItsEyeIsWhite) {
    for (Facing facing : {kRight, kLeft}) {
        Sprite& monster = catalogue().monster[facing];
        SCOPED_TRACE(*monster.name);
        std::set<std::string> distinct;
        for (const std::string& frame : monster.frames) {
            const int32_t width = widthOf(frame);
            // Facing right, the head is at the far end of the row, so the width must be exact.
            // Facing left, it is at the low columns, and a frame may stop up to two columns short
            // at the tail without moving it.
            if (facing == kRight) {
                EXPECT_EQ(width, 66);
            } else {
                EXPECT_GE(width, 64);
                EXPECT_LE(width, 66);
            }
            distinct.insert(frame);
        }
        // Two of the four frames may be the same drawing.
        EXPECT_GE(distinct.size(), 3u) << "the humps move";
        const std::string& mask = *monster.maskSource;
        EXPECT_EQ(std::count(mask.begin(), mask.end(), 'W'), 1);
        // Apart from the single 'W' the mask is blank, so the rest of the serpent keeps its
        // default colour.
        EXPECT_EQ(mask.find_first_not_of("W \n"), std::string::npos);
        const std::vector<std::string> maskRows = rowsOf(mask);
        for (size_t r = 0; r < maskRows.size(); ++r) {
            const size_t eye = maskRows[r].find('W');
            if (eye == std::string::npos) continue;
            for (const std::string& frame : monster.frames) {
                // The mask stays still while the frames change, so the eye must be a visible
                // character at this one position in all of them.
                EXPECT_TRUE(visible(cellOf(rowsOf(frame), r, eye)));
            }
        }
    }
}

TEST_F(CatalogueTest, DuckFramesDifferOnlyInWhichBeakIsOpen) {
    for (Facing facing : {kRight, kLeft}) {
        const Sprite& ducks = catalogue().ducks[facing];
        SCOPED_TRACE(*ducks.name);
        for (size_t a = 0; a < 3; ++a) {
            for (size_t b = a + 1; b < 3; ++b) {
                const std::string& x = ducks.frames[a];
                const std::string& y = ducks.frames[b];
                // The comparison goes by position in the whole text, which only matches cells up
                // when the lengths are equal.
                ASSERT_EQ(x.size(), y.size());
                size_t differing = 0;
                for (size_t i = 0; i < x.size(); ++i) differing += x[i] != y[i] ? 1 : 0;
                // With one beak open in each frame, two frames differ at the beak open in the
                // first and at the beak open in the second, which makes 1 + 1 cells.
                EXPECT_EQ(differing, 2u) << "frames " << a << " and " << b;
            }
        }
        const std::string& mask = *ducks.maskSource;
        EXPECT_EQ(std::count(mask.begin(), mask.end(), 'W'), 3) << "one highlight per duck";
    }
}

TEST_F(CatalogueTest, MasksThatColourOnlyPartsLeaveTheRestDefault) {
    Catalogue& art = catalogue();
    // The swan is 7 rows high, so rows 3 to 6 have no mask and take the default colour.
    for (Sprite& swan : art.swan) EXPECT_EQ(rowsOf(*swan.maskSource).size(), 3u) << *swan.name;

    const std::vector<std::string> diverMask = rowsOf(*art.diver.maskSource);
    // The mask may have fewer than four rows, in which case the missing ones already leave the
    // hose uncoloured.
    for (size_t r = 0; r < 4 && r < diverMask.size(); ++r) {
        EXPECT_EQ(diverMask[r].find_first_not_of(' '), std::string::npos) << "hose row " << r;
    }

    const std::vector<std::string> castleMask = rowsOf(*art.castle.maskSource);
    EXPECT_EQ(std::count(castleMask[0].begin(), castleMask[0].end(), 'R'), 2) << "the two-cell flag";
    const std::string& whole = *art.castle.maskSource;
    // The same count over the whole mask as in row 0 means that no other part of the castle is
    // coloured 'R'.
    EXPECT_EQ(std::count(whole.begin(), whole.end(), 'R'), 2);
}

// What a first look at the drawings checks: straight masts, a swan's neck drawn as one
// line, and shark fins whose straight edge trails behind.
TEST_F(CatalogueTest, ShipDeckPostsStandUnderTheMastTops) {
    for (const Sprite& ship : catalogue().ship) {
        SCOPED_TRACE(*ship.name);
        const std::vector<std::string> rows = rowsOf(ship.frames.front());
        std::vector<size_t> masts, posts;
        for (size_t c = 0; c < rows[0].size(); ++c) if (rows[0][c] == '|') masts.push_back(c);
        // The first and last columns of the deck row are passed over, so a '|' that closes the row
        // at either end is not taken for a post.
        for (size_t c = 1; c + 1 < rows[4].size(); ++c) if (rows[4][c] == '|') posts.push_back(c);
        EXPECT_EQ(masts.size(), 3u);
        // Equal lists mean the same number of posts as masts, each in exactly the same column.
        EXPECT_EQ(posts, masts);
    }
}

TEST_F(CatalogueTest, TheSwansNeckIsOneStrokeWide) {
    for (const Sprite& swan : catalogue().swan) {
        SCOPED_TRACE(*swan.name);
        const std::vector<std::string> rows = rowsOf(swan.frames.front());
        // Rows 2 and 3 hold the neck, the drawn cell nearest the head's side; the raised
        // wing may reach row 3 behind it, but never touches it.
        for (size_t r = 2; r <= 3; ++r) {
            // Searches from the side the head faces, so the wing behind the neck is not found
            // first.
            const size_t neck = swan.facingRight ? rows[r].find_last_not_of('$') : rows[r].find_first_not_of('$');
            ASSERT_NE(neck, std::string::npos) << "row " << r;
            EXPECT_NE(rows[r][neck], ' ') << "row " << r;
            EXPECT_EQ(cellOf(rows, r, neck + 1), '$') << "row " << r << ": " << rows[r];
            // With '$' on both sides the neck is a single cell wide. At column 0 there is no cell
            // to the left, and that side counts as clear.
            EXPECT_TRUE(neck == 0 || cellOf(rows, r, neck - 1) == '$') << "row " << r << ": " << rows[r];
        }
        // Cells inside the outline: the head takes rows 0 and 1, the body rows 4 to 6.
        const auto cells = [&rows](size_t from, size_t to) {
            size_t drawn = 0;
            for (size_t r = from; r <= to; ++r) {
                // Counts every cell that is not '$', blanks included, so the figure is the area
                // inside the outline and not the number of strokes. Both row bounds are included.
                drawn += rows[r].size() - static_cast<size_t>(std::count(rows[r].begin(), rows[r].end(), '$'));
            }
            return drawn;
        };
        EXPECT_GE(cells(4, 6), 2 * cells(0, 1)) << "the body outweighs the head";
    }
}

TEST_F(CatalogueTest, SharkFinsSweepTowardTheTail) {
    for (const Facing facing : {kRight, kLeft}) {
        const Sprite& shark = catalogue().shark[facing];
        SCOPED_TRACE(*shark.name);
        const std::vector<std::string> rows = rowsOf(shark.frames.front());
        // Dorsal fin, rows 0 to 2: the upright edge stands nearer the tail, and the slanted
        // edge leans one column further toward the head on each row down.
        const char slant = facing == kRight ? '\\' : '/';
        const size_t upright = rows[0].find('|');
        ASSERT_NE(upright, std::string::npos);
        for (size_t r = 0; r <= 2; ++r) {
            EXPECT_EQ(rows[r].find('|'), upright) << "row " << r;
            // For the right-facing shark with the upright at column u, the slant is at u + 1, u +
            // 2 and u + 3 in rows 0 to 2. The left-facing one goes the other way, from u - 1 to u
            // - 3.
            const size_t slanted = facing == kRight ? upright + 1 + r : upright - 1 - r;
            EXPECT_EQ(cellOf(rows, r, slanted), slant) << "row " << r << ": " << rows[r];
        }
        // Pectoral fin, the last row: its tip, the end farthest down-back, points at the tail.
        const std::string& fin = rows.back();
        const size_t first = fin.find_first_not_of('$');
        const size_t last = fin.find_last_not_of('$');
        ASSERT_NE(first, std::string::npos);
        // The tail is on the left of a right-facing shark, so the tip is the first drawn cell
        // there and the last one on the other shark.
        EXPECT_EQ(fin[facing == kRight ? first : last], facing == kRight ? '/' : '\\');
    }
}

TEST_F(CatalogueTest, TheCreditBannerKeepsItsLayout) {
    const std::vector<std::string> rows = rowsOf(catalogue().creditBanner.frames.front());
    ASSERT_EQ(rows.size(), 7u);
    for (const std::string& row : rows) EXPECT_EQ(row.size(), 47u);
    // Each of these three rows adds up to the full width: 2 + 43 + 2 here and in row 1, and 1 + 45
    // + 1 in the bottom rule.
    EXPECT_EQ(rows[0], "$ " + std::string(43, '_') + " $");
    EXPECT_EQ(rows[1], " /" + std::string(43, ' ') + "\\ ");
    EXPECT_EQ(rows[6], " " + std::string(45, '=') + " ");
    for (size_t r = 2; r <= 5; ++r) {
        SCOPED_TRACE(::testing::Message() << "row " << r);
        EXPECT_EQ(rows[r].substr(0, 2), " |");
        // The borders are at columns 1 and 45, which leaves columns 2 to 44 for the text.
        EXPECT_EQ(rows[r].substr(45), "| ");
        // Rows 2 and 3 start their text at column 3, and rows 4 and 5 are indented two columns
        // further.
        const size_t textStart = r <= 3 ? 3 : 5;
        EXPECT_EQ(rows[r].find_first_not_of(' ', 2), textStart);
        EXPECT_EQ(rows[r][44], ' ') << "a blank before the right border";
    }
    EXPECT_EQ(rows[2].substr(3, 17), "brinewhistle V1.3");
    EXPECT_EQ(rows[3].substr(3, 7), "Credits");
    for (size_t r = 2; r <= 5; ++r) {
        EXPECT_EQ(rows[r].substr(2, 43).find('|'), std::string::npos) << "no bar inside the text, row " << r;
        // Row 3 is the "Credits" heading and the one text row without the name.
        if (r != 3) {
            EXPECT_NE(rows[r].find("brinewhistle"), std::string::npos) << "row " << r;
        }
    }
}

TEST_F(CatalogueTest, TheRisingBannerUnfoldsUpwardFromItsBottomRule) {
    const std::vector<std::string> banner = rowsOf(catalogue().creditBanner.frames.front());
    const Sprite& rising = catalogue().creditRising;
    ASSERT_EQ(rising.frames.size(), 7u);
    for (size_t k = 0; k < 7; ++k) {
        SCOPED_TRACE(::testing::Message() << "frame " << k);
        const std::vector<std::string> rows = rowsOf(rising.frames[k]);
        ASSERT_EQ(rows.size(), 7u);
        // Frame k has 6 - k empty rows, then the first k banner rows, then the bottom rule. With k
        // = 2, rows 0 to 3 are empty and rows 4 and 5 show banner rows 0 and 1; with k = 6 the
        // whole banner stands.
        for (size_t r = 0; r < 6 - k; ++r) EXPECT_EQ(rows[r], "");
        for (size_t i = 0; i < k; ++i) EXPECT_EQ(rows[6 - k + i], banner[i]);
        EXPECT_EQ(rows[6], banner[6]);
    }
}

TEST_F(CatalogueTest, ResetUndoesWhatSpawnersWroteIntoTemplates) {
    Catalogue& art = catalogue();
    // The edits cover single fields, an entry inside the fish table and a replaced frame list, so
    // a reset that restored only some of these would be caught.
    art.castle.lifetime = 99;
    art.fishTable[3].depth = 17;
    art.fishTable[3].param1 = 1;
    buildSpoutFrames(art.whale[kRight], kRight);
    resetCatalogue();
    EXPECT_EQ(catalogue().castle.lifetime, -1);
    EXPECT_EQ(catalogue().fishTable[3].depth, 0);
    EXPECT_EQ(catalogue().fishTable[3].param1, 0);
    // The spout frames had raised this to 12; one frame means the whale has its template drawing
    // back.
    EXPECT_EQ(catalogue().whale[kRight].frames.size(), 1u);
}

}  // namespace
}  // namespace bw
