// The small fish, each drawn facing right; the left-facing twins are their mirror images.
#include <iterator>

#include "creatures/art.h"

namespace bw::art {
namespace {

// Mask classes: 1 outline, 2 dorsal fin (stripes in the one-row fish), 3 belly fin, 4 eye,
// 5 mouth, 6 tail, 7 gill.

// fish01: a large fish with a tall dorsal fin.
constexpr std::string_view kFish01[] = {
    rows(R"art(
$$$$$$|\
$$$$$$| \.
\$$.-'|  `'-.
$>=(  ))   o >
/$$`-.___,_.-'
$$$$$$$$\/)art")};
constexpr std::string_view kFish01Mask = rows(R"art(
      22
      2 22
6  1112  1111
 661  77   4 5
6  11111113111
        33)art");
// fish02: its mirror image.
constexpr std::string_view kFish02[] = {
    rows(R"art(
$$$$$$/|
$$$$./ |
$.-`'  |`-.$$/
< o   ((  )=<
`-._,___.-'$$\
$$$$\/)art")};
constexpr std::string_view kFish02Mask = rows(R"art(
      22
    22 2
 1111  2111  6
5 4   77  166
11131111111  6
    33)art");

// fish03: a small round fish.
constexpr std::string_view kFish03[] = {
    rows(R"art(
$$,^.
\/   `.
><)  o>
/\   ,'
$$`v')art")};
constexpr std::string_view kFish03Mask = rows(R"art(
  121
61   11
617  45
61   11
  131)art");
// fish04: its mirror image.
constexpr std::string_view kFish04[] = {
    rows(R"art(
$$.^,
.'   \/
<o  (><
`,   /\
$$`v')art")};
constexpr std::string_view kFish04Mask = rows(R"art(
  121
11   16
54  716
11   16
  131)art");

// fish05: a long fish with a scaly body.
constexpr std::string_view kFish05[] = {
    rows(R"art(
$$$$$$_,/\,_
\$$.-'`    `'-.
$>=( ) ) ) ) o >
/$$`-.,_____,.-'
$$$$$$$\/$$$\/)art")};
constexpr std::string_view kFish05Mask = rows(R"art(
      112211
6  111111111111
 661 1 1 1 1 4 5
6  1111111111111
       33   33)art");
// fish06: its mirror image.
constexpr std::string_view kFish06[] = {
    rows(R"art(
$$$$_,/\,_
$.-`'    '`-.$$/
< o ( ( ( ( )=<
`-.,_____,.-'$$\
$$\/$$$\/)art")};
constexpr std::string_view kFish06Mask = rows(R"art(
    112211
 111111111111  6
5 4 1 1 1 1 166
1111111111111  6
  33   33)art");

// fish07: a tiny fish.
constexpr std::string_view kFish07[] = {
    rows(R"art(
\$,-.
$>(o>
/$`v')art")};
constexpr std::string_view kFish07Mask = rows(R"art(
6 111
 6145
6 131)art");
// fish08: its mirror image.
constexpr std::string_view kFish08[] = {
    rows(R"art(
.-,$/
<o)<
`v'$\)art")};
constexpr std::string_view kFish08Mask = rows(R"art(
111 6
5416
131 6)art");

// fish09: a slim fish.
constexpr std::string_view kFish09[] = {
    rows(R"art(
\$.-/|-.
$><))  o>
/$`-\|-')art")};
constexpr std::string_view kFish09Mask = rows(R"art(
6 112211
 6177  45
6 113311)art");
// fish10: its mirror image.
constexpr std::string_view kFish10[] = {
    rows(R"art(
$.-|\-.$/
<o  ((><
$`-|/-'$\)art")};
constexpr std::string_view kFish10Mask = rows(R"art(
 112211 6
54  7716
 113311 6)art");

// fish11: a small fish with fins above and below.
constexpr std::string_view kFish11[] = {
    rows(R"art(
$$|\
\/  `.
><) o>
/\  ,'
$$|/)art")};
constexpr std::string_view kFish11Mask = rows(R"art(
  22
61  11
617 45
61  11
  33)art");
// fish12: its mirror image.
constexpr std::string_view kFish12[] = {
    rows(R"art(
$$/|
.'  \/
<o (><
`,  /\
$$\|)art")};
constexpr std::string_view kFish12Mask = rows(R"art(
  22
11  16
54 716
11  16
  33)art");

// fish13: a tiny fish.
constexpr std::string_view kFish13[] = {
    rows(R"art(
$$/|
><)o>
$$\|)art")};
constexpr std::string_view kFish13Mask = rows(R"art(
  22
61745
  33)art");
// fish14: its mirror image.
constexpr std::string_view kFish14[] = {
    rows(R"art(
$|\
<o(><
$|/)art")};
constexpr std::string_view kFish14Mask = rows(R"art(
 22
54716
 33)art");

// fish15: a tiny fish without fins.
constexpr std::string_view kFish15[] = {
    rows(R"art(
\.-.
>( o)
/`-')art")};
constexpr std::string_view kFish15Mask = rows(R"art(
6111
61 41
6111)art");
// fish16: its mirror image.
constexpr std::string_view kFish16[] = {
    rows(R"art(
$.-./
(o )<
$`-'\)art")};
constexpr std::string_view kFish16Mask = rows(R"art(
 1116
14 16
 1116)art");

// fish17 and fish18: one-row fish, written out letter for letter.
constexpr std::string_view kFish17[] = {R"art(><{{{{">)art"};
constexpr std::string_view kFish17Mask = "61212141";
constexpr std::string_view kFish18[] = {R"art(<"}}}}><)art"};
constexpr std::string_view kFish18Mask = "14121216";

constexpr Drawing kFish[] = {
    {kFish01, kFish01Mask},
    {kFish02, kFish02Mask},
    {kFish03, kFish03Mask},
    {kFish04, kFish04Mask},
    {kFish05, kFish05Mask},
    {kFish06, kFish06Mask},
    {kFish07, kFish07Mask},
    {kFish08, kFish08Mask},
    {kFish09, kFish09Mask},
    {kFish10, kFish10Mask},
    {kFish11, kFish11Mask},
    {kFish12, kFish12Mask},
    {kFish13, kFish13Mask},
    {kFish14, kFish14Mask},
    {kFish15, kFish15Mask},
    {kFish16, kFish16Mask},
    {kFish17, kFish17Mask},
    {kFish18, kFish18Mask},
};

}  // namespace

Drawing fish(int index) {
    // Out-of-range indexes fall back to the first fish rather than reading past the table.
    if (index < 0 || index >= static_cast<int>(std::size(kFish))) index = 0;
    return kFish[index];
}

}  // namespace bw::art
