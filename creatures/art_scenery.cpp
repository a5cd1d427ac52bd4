// Scenery and rare visitors: castle, diver, skull, UFO and the credit banner.
#include <array>
#include <iterator>
#include <string>

#include "creatures/art.h"

namespace bw::art {
namespace {

// A castle: crenellated wings around a tower with a roof, a flag and an arched gate.
constexpr std::string_view kCastle[] = {
    rows(R"art(
$$$$$$$$$$$$$$$|>>
$$$$$$$$$$$$$$$|
$$$$$$$$$$$$$_/^\_
$$$$$$$$$$$$/^^^^^\
$$$$$$$$$$$/^^^^^^^\
$$$$$$$$$$/_________\
$$$$$$$$$$|   [_]   |
$_$$$_$$$_|         |_$$$_$$$_
| |_| |_| |   ___   | |_| |_| |
|         |  /   \  |         |
| []  []  |  |###|  |  []  [] |
|         |  |###|  |         |
|_________|__|###|__|_________|)art")};
constexpr std::string_view kCastleMask = rows(R"art(
                RR

             yyyyy
            yyyyyyy
           yyyyyyyyy
          yyyyyyyyyyy


              yyy
             yyyyy
             yyyyy
             yyyyy
             yyyyy)art");

// A helmeted diver; the air hose rises from the helmet over the top four rows.
constexpr std::string_view kDiver[] = {
    rows(R"art(
$$$$$$$$$$$$$)
$$$$$$$$$$$$(
$$$$$$$$$$$$)
$$$$$$$$$$_/
$$$$.---./
$$$/ .-. \
$$$|(o o)|
$$$\ `-' /
$.-'=====`-.
/ /|  :  |\ \
(_)|__:__|(_)
$$$| /$\ |
$$$|/$$$\|
$$(__)$(__))art")};
constexpr std::string_view kDiverMask = rows(R"art(




    CCCCC
   C ggg C
   CgggggC
   C ggg C
 yyyrrrrryyy
Y Yy  r  yY Y
YYYyrrrrryYYY
   r r r r
   rr   rr
  BBBB BBBB)art");

// A small skull in its default colour: a rounded crown, hollow eye sockets either side of the
// nose, and a row of teeth in a narrower jaw.
constexpr std::string_view kSkull[] = {
    rows(R"art(
$.---.
( )^( )
$\UUU/)art")};

// A flying saucer with all 13 lights of its rim (row 3, columns 3..15) lit.
constexpr std::string_view kUfoLit = rows(R"art(
$$$$$$$.---.
$$$$$$/ o o \
$$.--'-------'--.
<=(ooooooooooooo)=>
$$`-._________.-'
$$$$$/$$$$$$$\
$$$$/$$$$$$$$$\
$$$-'$$$$$$$$$`-)art");
constexpr int kUfoLightRow = 3;
constexpr int kUfoFirstLight = 3;
constexpr int kUfoLights = 13;

// Frame 0 shows every light; frame k (1..13) leaves the k-th light dark, so a gap runs
// along the rim from left to right.
std::span<const std::string_view> ufoFrames() {
    static const std::array<std::string, kUfoLights + 1> texts = [] {
        std::array<std::string, kUfoLights + 1> frames;
        size_t rowStart = 0;
        for (int row = 0; row < kUfoLightRow; ++row) rowStart = kUfoLit.find('\n', rowStart) + 1;
        for (int k = 0; k <= kUfoLights; ++k) {
            frames[static_cast<size_t>(k)] = std::string(kUfoLit);
            if (k > 0) frames[static_cast<size_t>(k)][rowStart + kUfoFirstLight + k - 1] = ' ';
        }
        return frames;
    }();
    static const std::array<std::string_view, kUfoLights + 1> views = [] {
        std::array<std::string_view, kUfoLights + 1> frames;
        for (size_t k = 0; k < frames.size(); ++k) frames[k] = texts[k];
        return frames;
    }();
    return views;
}
constexpr std::string_view kUfoMask = rows(R"art(
       11111
      1 1 1 1
  111111111111111
1112222222222222111
  111111111111111
     1       1
    1         1
   11         11)art");

// The credit banner's four text lines; the frame around them is drawn by creditBanner().
constexpr std::string_view kCreditLines[] = {
    "brinewhistle V1.3, the brinewhistle team",
    "Credits",
    "Based on the brinewhistle sketchbook",
    "Art by the team at brinewhistle.example",
};

}  // namespace

Drawing castle() { return {kCastle, kCastleMask}; }
Drawing diver() { return {kDiver, kDiverMask}; }
Drawing skull() { return {kSkull, ""}; }
Drawing ufo() { return {ufoFrames(), kUfoMask}; }

// Built in code rather than written out: its rows end in opaque blanks, which a literal would hide.
// Columns 0..46: a top edge of underscores with transparent corners, the slanted shoulders,
// four text rows between bars, and the bottom rule.
std::string_view creditBanner() {
    static const std::string banner = [] {
        constexpr size_t kWidth = 47;
        std::string text = "$ " + std::string(kWidth - 4, '_') + " $\n";
        text += " /" + std::string(kWidth - 4, ' ') + "\\ \n";
        for (size_t i = 0; i < std::size(kCreditLines); ++i) {
            // The product line and the heading start in column 3, the two credits in column 5.
            std::string inner(i < 2 ? 1 : 3, ' ');
            inner += kCreditLines[i];
            inner.resize(kWidth - 4, ' ');
            text += " |" + inner + "| \n";
        }
        text += " " + std::string(kWidth - 2, '=') + " ";
        return text;
    }();
    return banner;
}

}  // namespace bw::art
