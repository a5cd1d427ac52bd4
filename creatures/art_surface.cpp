// The surface visitors: ship, whale, sea serpent, ducks and swan.
#include "creatures/art.h"

namespace bw::art {
namespace {

// A three-masted ship; its bottom row floats on the water line, and each deck post
// stands under its mast top.
constexpr std::string_view kShipRight[] = {
    rows(R"art(
$$$$$|$$$$$$|$$$$$$|
$$$$)_)$$$$)_)$$$$)_)\
$$$)___)$$)___)$$)___)\
$$)_____))_____))_____)\
\====|======|======|====/
$\_____________________/)art")};
constexpr std::string_view kShipRightMask = rows(R"art(
     y      y      y
                     w
                      w
                       w
yyyyyyyyyyyyyyyyyyyyyyyyy
 yyyyyyyyyyyyyyyyyyyyyyy)art");
// The same, facing left.
constexpr std::string_view kShipLeft[] = {
    rows(R"art(
$$$$$|$$$$$$|$$$$$$|
$$$/(_($$$$(_($$$$(_(
$$/(___($$(___($$(___(
$/(_____((_____((_____(
\====|======|======|====/
$\_____________________/)art")};
constexpr std::string_view kShipLeftMask = rows(R"art(
     y      y      y
   w
  w
 w
yyyyyyyyyyyyyyyyyyyyyyyyy
 yyyyyyyyyyyyyyyyyyyyyyy)art");

// The whale bodies: flukes, a small dorsal hump, a flipper on the flank and a mouth line
// under the eye. The blowhole sits in the top row, column 14 (right) or 4 (left).
constexpr std::string_view kWhaleRight = rows(R"art(
$$$$$$_.-^----:--._
\`.$.'            \
$)=(      \  o .__/
/.'$`-.____\____.')art");
constexpr std::string_view kWhaleLeft = rows(R"art(
_.--:----^-._
/            `.$.'/
\__. o  /      )=(
$`.____/____.-'$`.\)art");
// Three spout rows over the four body rows: "C" spout, "w" body (light grey stays clear of
// both the black water and the cyan waves it swims in), "W" eye.
constexpr std::string_view kWhaleRightMask = rows(R"art(
             C C
           CCCCCCC
           C  C  C
      wwwwwwwwwwwww
www ww            w
 www      w  W wwww
www wwwwwwwwwwwwww)art");
constexpr std::string_view kWhaleLeftMask = rows(R"art(
   C C
 CCCCCCC
 C  C  C
wwwwwwwwwwwww
w            ww www
wwww W  w      www
 wwwwwwwwwwwwww www)art");
// Spout stages 0..6 around the blowhole: the jet rises, fans out and falls back as drops.
constexpr std::string_view kSpoutRight[] = {
    rows(R"art(


$$$$$$$$$$$$$$:
)art"),
    rows(R"art(

$$$$$$$$$$$$$$:
$$$$$$$$$$$$$$|
)art"),
    rows(R"art(
$$$$$$$$$$$$$. .
$$$$$$$$$$$$$\|/
$$$$$$$$$$$$$$|
)art"),
    rows(R"art(
$$$$$$$$$$$$$' '
$$$$$$$$$$$$.\|/.
$$$$$$$$$$$$$$|
)art"),
    rows(R"art(
$$$$$$$$$$$$$. .
$$$$$$$$$$$.-\|/-.
$$$$$$$$$$$'$$|$$'
)art"),
    rows(R"art(

$$$$$$$$$$$$.' '.
$$$$$$$$$$$.$$:$$.
)art"),
    rows(R"art(


$$$$$$$$$$$.$$$$$.
)art")};
constexpr std::string_view kSpoutLeft[] = {
    rows(R"art(


$$$$:
)art"),
    rows(R"art(

$$$$:
$$$$|
)art"),
    rows(R"art(
$$$. .
$$$\|/
$$$$|
)art"),
    rows(R"art(
$$$' '
$$.\|/.
$$$$|
)art"),
    rows(R"art(
$$$. .
$.-\|/-.
$'$$|$$'
)art"),
    rows(R"art(

$$.' '.
$.$$:$$.
)art"),
    rows(R"art(


$.$$$$$.
)art")};

// A sea serpent: three scaly humps rise and sink while it swims, head and open jaws in front.
// The humps are solid, so the waves stop at their flanks instead of showing through.
constexpr std::string_view kMonsterRight[] = {
    rows(R"art(
$$$$$$$$$$.-^-^-.$$$$$$$$.-^-^-.$$$$$$$$.-^-^-.$$$$$$$$_.---._
$$$$$$$$$/ ) ) ) \$$$$$$/ ) ) ) \$$$$$$/ ) ) ) \$$$$$$/  @   `--._
\`.$$$$$/ ) ) ) ) \$$$$/ ) ) ) ) \$$$$/ ) ) ) ) \$$$$/   .------'
$\ `.$$/ ) ) ) ) ) \$$/ ) ) ) ) ) \$$/ ) ) ) ) ) \$$/   / vVvVvV
$$\  )$| ) ) ) ) ) |$$| ) ) ) ) ) |$$| ) ) ) ) ) |$/   (__^^^^^^/)art"),
    rows(R"art(
$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$_.---._
$$$$$$$$$$.-^-^-.$$$$$$$$.-^-^-.$$$$$$$$.-^-^-.$$$$$$$/  @   `--._
\`.$$$$$$/ ) ) ) \$$$$$$/ ) ) ) \$$$$$$/ ) ) ) \$$$$$/   .------'
$\ `.$$$/ ) ) ) ) \$$$$/ ) ) ) ) \$$$$/ ) ) ) ) \$$$/   / vVvVvV
$$\  )$/ ) ) ) ) ) \$$/ ) ) ) ) ) \$$/ ) ) ) ) ) \$/   (__^^^^^^/)art"),
    rows(R"art(
$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$_.---._
$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$/  @   `--._
\`.$$$$$$$.-^-^-.$$$$$$$$.-^-^-.$$$$$$$$.-^-^-.$$$$$$/   .------'
$\ `.$$$$/ ) ) ) \$$$$$$/ ) ) ) \$$$$$$/ ) ) ) \$$$$/   / vVvVvV
$$\  )$$/ ) ) ) ) \$$$$/ ) ) ) ) \$$$$/ ) ) ) ) \$$/   (__^^^^^^/)art"),
    rows(R"art(
$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$_.---._
$$$$$$$$$$.-^-^-.$$$$$$$$.-^-^-.$$$$$$$$.-^-^-.$$$$$$$/  @   `--._
\`.$$$$$$/ ) ) ) \$$$$$$/ ) ) ) \$$$$$$/ ) ) ) \$$$$$/   .------'
$\ `.$$$/ ) ) ) ) \$$$$/ ) ) ) ) \$$$$/ ) ) ) ) \$$$/   / vVvVvV
$$\  )$/ ) ) ) ) ) \$$/ ) ) ) ) ) \$$/ ) ) ) ) ) \$/   (__^^^^^^/)art")};
constexpr std::string_view kMonsterRightMask = rows(R"art(

                                                         W)art");
// The same, facing left.
constexpr std::string_view kMonsterLeft[] = {
    rows(R"art(
$$$$_.---._$$$$$$$$.-^-^-.$$$$$$$$.-^-^-.$$$$$$$$.-^-^-.
_.--'   @  \$$$$$$/ ( ( ( \$$$$$$/ ( ( ( \$$$$$$/ ( ( ( \
$`------.   \$$$$/ ( ( ( ( \$$$$/ ( ( ( ( \$$$$/ ( ( ( ( \$$$$$.'/
$$VvVvVv \   \$$/ ( ( ( ( ( \$$/ ( ( ( ( ( \$$/ ( ( ( ( ( \$$.' /
$\^^^^^^__)   \$| ( ( ( ( ( |$$| ( ( ( ( ( |$$| ( ( ( ( ( |$(  /)art"),
    rows(R"art(
$$$$_.---._
_.--'   @  \$$$$$$$.-^-^-.$$$$$$$$.-^-^-.$$$$$$$$.-^-^-.
$`------.   \$$$$$/ ( ( ( \$$$$$$/ ( ( ( \$$$$$$/ ( ( ( \$$$$$$.'/
$$VvVvVv \   \$$$/ ( ( ( ( \$$$$/ ( ( ( ( \$$$$/ ( ( ( ( \$$$.' /
$\^^^^^^__)   \$/ ( ( ( ( ( \$$/ ( ( ( ( ( \$$/ ( ( ( ( ( \$(  /)art"),
    rows(R"art(
$$$$_.---._
_.--'   @  \
$`------.   \$$$$$$.-^-^-.$$$$$$$$.-^-^-.$$$$$$$$.-^-^-.$$$$$$$.'/
$$VvVvVv \   \$$$$/ ( ( ( \$$$$$$/ ( ( ( \$$$$$$/ ( ( ( \$$$$.' /
$\^^^^^^__)   \$$/ ( ( ( ( \$$$$/ ( ( ( ( \$$$$/ ( ( ( ( \$$(  /)art"),
    rows(R"art(
$$$$_.---._
_.--'   @  \$$$$$$$.-^-^-.$$$$$$$$.-^-^-.$$$$$$$$.-^-^-.
$`------.   \$$$$$/ ( ( ( \$$$$$$/ ( ( ( \$$$$$$/ ( ( ( \$$$$$$.'/
$$VvVvVv \   \$$$/ ( ( ( ( \$$$$/ ( ( ( ( \$$$$/ ( ( ( ( \$$$.' /
$\^^^^^^__)   \$/ ( ( ( ( ( \$$/ ( ( ( ( ( \$$/ ( ( ( ( ( \$(  /)art")};
constexpr std::string_view kMonsterLeftMask = rows(R"art(

        W)art");

// Three ducks in a row; each frame one of them has its beak open.
constexpr std::string_view kDucksRight[] = {
    rows(R"art(
$$$$$__$$$$$$$$$__$$$$$$$$$__
,___(o )<$$,___(o )>$$,___(o )>
\_<____/$$$\_<____/$$$\_<____/)art"),
    rows(R"art(
$$$$$__$$$$$$$$$__$$$$$$$$$__
,___(o )>$$,___(o )<$$,___(o )>
\_<____/$$$\_<____/$$$\_<____/)art"),
    rows(R"art(
$$$$$__$$$$$$$$$__$$$$$$$$$__
,___(o )>$$,___(o )>$$,___(o )<
\_<____/$$$\_<____/$$$\_<____/)art")};
constexpr std::string_view kDucksRightMask = rows(R"art(
     gg         gg         gg
wwwwgcggy  wwwwgcggy  wwwwgcggy
wwWwwwww   wwWwwwww   wwWwwwww)art");
// The same, facing left.
constexpr std::string_view kDucksLeft[] = {
    rows(R"art(
$$__$$$$$$$$$__$$$$$$$$$__
<( o)___,$$<( o)___,$$>( o)___,
$\____>_/$$$\____>_/$$$\____>_/)art"),
    rows(R"art(
$$__$$$$$$$$$__$$$$$$$$$__
<( o)___,$$>( o)___,$$<( o)___,
$\____>_/$$$\____>_/$$$\____>_/)art"),
    rows(R"art(
$$__$$$$$$$$$__$$$$$$$$$__
>( o)___,$$<( o)___,$$<( o)___,
$\____>_/$$$\____>_/$$$\____>_/)art")};
constexpr std::string_view kDucksLeftMask = rows(R"art(
  gg         gg         gg
yggcgwwww  yggcgwwww  yggcgwwww
 wwwwwWww   wwwwwWww   wwwwwWww)art");

// A swan: one curve of neck from the head down to a body with its wing raised and its
// feathers drawn in; the mask colours only the head rows.
constexpr std::string_view kSwanRight[] = {
    rows(R"art(
$$$$$$$__
$$$$$$(o _>
$$$$$$$)
$_.--.$/
(/////`(  .
$\\\\\\   )
$$`-------')art")};
constexpr std::string_view kSwanRightMask = rows(R"art(

       g yy
)art");
// The same, facing left.
constexpr std::string_view kSwanLeft[] = {
    rows(R"art(
$$__
<_ o)
$$$(
$$$\$.--._
.  )'\\\\\)
(   //////
`-------')art")};
constexpr std::string_view kSwanLeftMask = rows(R"art(

yy g
)art");

}  // namespace

Drawing ship(Facing facing) {
    return facing == kRight ? Drawing{kShipRight, kShipRightMask} : Drawing{kShipLeft, kShipLeftMask};
}

Drawing monster(Facing facing) {
    return facing == kRight ? Drawing{kMonsterRight, kMonsterRightMask} : Drawing{kMonsterLeft, kMonsterLeftMask};
}

Drawing ducks(Facing facing) {
    return facing == kRight ? Drawing{kDucksRight, kDucksRightMask} : Drawing{kDucksLeft, kDucksLeftMask};
}

Drawing swan(Facing facing) {
    return facing == kRight ? Drawing{kSwanRight, kSwanRightMask} : Drawing{kSwanLeft, kSwanLeftMask};
}

std::string_view whaleMask(Facing facing) { return facing == kRight ? kWhaleRightMask : kWhaleLeftMask; }

}  // namespace bw::art

namespace bw {

std::string_view whaleBody(Facing facing) { return facing == kRight ? art::kWhaleRight : art::kWhaleLeft; }

std::string_view spoutPiece(Facing facing, int stage) {
    // buildWhaleFrames asks only for 0..6; anything else gets no spout at all.
    if (stage < 0 || stage >= 7) return {};
    return facing == kRight ? art::kSpoutRight[stage] : art::kSpoutLeft[stage];
}

}  // namespace bw
