// The deep-water visitors: the shark, the big fish and the splash a bitten fish leaves.
#include "creatures/art.h"

namespace bw::art {
namespace {

// A shark with open jaws; its teeth on row 7 are where it bites. The outline is drawn in
// strokes that join ("_" runs stepping along "/" and "\"), so it reads as one solid body, and
// blanks fill it so no fish shows through. Its fins sweep back toward the tail.
constexpr std::string_view kSharkRight[] = {
    rows(R"art(
$$$$$$$$$$$$$$$$$$$$$$$$$$|\
___$$$$$$$$$$$$$$$$$$$$$$$| \
\  \$$$$$$$$$$$___________|  \___________
$\  \$$$$$$$$$/                          \_____
$$\  \_____.-'                                 \___
$$$>   ____                      ))))  (@)         \_
$$/   /$$$$`-.___                             ______/
$/   /$$$$$$$$$$$\________                    |\/\/\/
/___/$$$$$$$$$$$$$$$$$$$$$$\__    ___________\____/
$$$$$$$$$$$$$$$$$$$$$$$$$$$$$/___/)art")};
constexpr std::string_view kSharkRightMask = rows(R"art(





                                       cRc

                                              cWWWWWW)art");
// The same, facing left.
constexpr std::string_view kSharkLeft[] = {
    rows(R"art(
$$$$$$$$$$$$$$$$$$$$$$$$$/|
$$$$$$$$$$$$$$$$$$$$$$$$/ |$$$$$$$$$$$$$$$$$$$$$$$___
$$$$$$$$$$$$___________/  |___________$$$$$$$$$$$/  /
$$$$$$_____/                          \$$$$$$$$$/  /
$$___/                                 `-._____/  /
_/         (@)  ((((                      ____   <
\______                             ___.-'$$$$\   \
\/\/\/|                    ________/$$$$$$$$$$$\   \
$$\____/___________    __/$$$$$$$$$$$$$$$$$$$$$$\___\
$$$$$$$$$$$$$$$$$$$\___\)art")};
constexpr std::string_view kSharkLeftMask = rows(R"art(





           cRc

WWWWWWc)art");

// A big fish: class 1 outline, class 2 scales, white eye.
constexpr std::string_view kBigFishRight[] = {
    rows(R"art(
$$$$$$$$$$$$$$$_.--._
$$$$$$$$$$$$.-'/ / /`-._
$$$$$$$$$.-'/ / / / / /`-.__
\`-._$$.'                    `-.
$\   `-:   )   )   )   )   )    `.
$$\    :  )   )   )   )   )  @   \
$$$>   :    )   )   )   )   )   _/
$$$>   :  )   )   )   )   )    <__
$$/    :    )   )   )   )   )    /
$/   .-:   )   )   )   )   )    .'
/.-'$$$`.                     .'
$$$$$$$$$`-._            _.-'
$$$$$$$$$$$$`-.\ \ \___.-'
$$$$$$$$$$$$$$$`-')art")};
constexpr std::string_view kBigFishRightMask = rows(R"art(
               111111
            1111 1 11111
         1111 1 1 1 1 111111
11111  11                    111
 1   111   2   2   2   2   2    11
  1    1  2   2   2   2   2  W   1
   1   1    2   2   2   2   2   11
   1   1  2   2   2   2   2    111
  1    1    2   2   2   2   2    1
 1   111   2   2   2   2   2    11
1111   11                     11
         1111            1111
            1111 1 1111111
               111)art");
// The same, facing left.
constexpr std::string_view kBigFishLeft[] = {
    rows(R"art(
$$$$$$$$$$$$$_.--._
$$$$$$$$$$_.-'\ \ \`-.
$$$$$$__.-'\ \ \ \ \ \`-.
$$.-'                    `.$$_.-'/
.'    (   (   (   (   (   :-'   /
/   @  (   (   (   (   (  :    /
\_   (   (   (   (   (    :   <
__>    (   (   (   (   (  :   <
\    (   (   (   (   (    :    \
`.    (   (   (   (   (   :-.   \
$$`.                     .'$$$`-.\
$$$$$`-._            _.-'
$$$$$$$$`-.___/ / /.-'
$$$$$$$$$$$$$$$$`-')art")};
constexpr std::string_view kBigFishLeftMask = rows(R"art(
             111111
          11111 1 1111
      111111 1 1 1 1 1111
  111                    11  11111
11    2   2   2   2   2   111   1
1   W  2   2   2   2   2  1    1
11   2   2   2   2   2    1   1
111    2   2   2   2   2  1   1
1    2   2   2   2   2    1    1
11    2   2   2   2   2   111   1
  11                     11   1111
     1111            1111
        1111111 1 1111
                111)art");

// A splash of blood spreading from a blot into drops; the last frame is shown twice.
constexpr std::string_view kSplat[] = {
    rows(R"art(

$$$$$$._
$$$$$(@@)
$$$$$$`'
)art"),
    rows(R"art(
$$$$$$$.
$$$$$.-@@,
$$$$(@@@@@)
$$$$$`;@@'
$$$$$$$')art"),
    rows(R"art(
$$$$'$$.$$,
$$$.$.@@@%.$'
$$-$(@@%@@@)$-
$$$,$`@@@%'$.
$$$$'$$:$$`)art"),
    rows(R"art(
.$$$$'$$$$$$,$$.
$$'$$$$$.$$$$$'
-$$$$.$$@$$,$$$-
$$,$$$$'$$$$$'
'$$$$$$$;$$$$$$.)art"),
    rows(R"art(
.$$$$'$$$$$$,$$.
$$'$$$$$.$$$$$'
-$$$$.$$@$$,$$$-
$$,$$$$'$$$$$'
'$$$$$$$;$$$$$$.)art")};
constexpr std::string_view kSplatMask = "\n\n\n\n";

}  // namespace

Drawing shark(Facing facing) {
    return facing == kRight ? Drawing{kSharkRight, kSharkRightMask} : Drawing{kSharkLeft, kSharkLeftMask};
}

Drawing bigFish(Facing facing) {
    return facing == kRight ? Drawing{kBigFishRight, kBigFishRightMask} : Drawing{kBigFishLeft, kBigFishLeftMask};
}

Drawing splat() { return {kSplat, kSplatMask}; }

}  // namespace bw::art
