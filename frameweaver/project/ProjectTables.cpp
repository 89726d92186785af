/*
 * Holds the fixed choices as constant arrays and hands them out as spans, which stay valid for the
 * whole run. Codes from files or records are tested by the IsValid functions and turned into rows
 * by RowOfCode. Effects need no such search, because their code is also their row.
 */
#include "frameweaver/project/ProjectTables.h"

namespace {

// The last two numbers are portrait and server_convertible. The second doesn't follow from the
// size: 240×350 has 0 between neighbours with 1, so a new row needs its own value.
constexpr StageSize STAGE_SIZES[] = {
    {"携帯待受 縦長(240×320)", 240, 320, 1, 1},
    {"携帯待受 縦長(240×350)", 240, 350, 1, 0},
    {"携帯待受 縦長(240×360)", 240, 360, 1, 1},
    {"携帯待受 縦長(240×400)", 240, 400, 1, 1},
    {"携帯待受 横長(320×240)", 320, 240, 0, 1},
    {"携帯待受 横長(350×240)", 350, 240, 0, 0},
    {"携帯待受 横長(360×240)", 360, 240, 0, 1},
    {"携帯待受 横長(400×240)", 400, 240, 0, 1},
    {"PCｽｸﾘｰﾝｾｰﾊﾞｰ (640×480)", 640, 480, 0, 1},
    {"PCｽｸﾘｰﾝｾｰﾊﾞｰ (800×600)", 800, 600, 0, 0},
    {"PCｽｸﾘｰﾝｾｰﾊﾞｰ (1024×768)", 1024, 768, 0, 0},
    {"PCｽｸﾘｰﾝｾｰﾊﾞｰ (1280×1024)", 1280, 1024, 0, 0},
    {"PCｽｸﾘｰﾝｾｰﾊﾞｰ (1440×900)", 1440, 900, 0, 0},
    {"PCｽｸﾘｰﾝｾｰﾊﾞｰ (1680×1050)", 1680, 1050, 0, 0},
    {"PCｽｸﾘｰﾝｾｰﾊﾞｰ (1920×1080)", 1920, 1080, 0, 0},
    {"バナー(フル) (468×60)", 468, 60, 0, 0},
    {"バナー(ハーフ) (234×60)", 234, 60, 0, 0},
    {"バナー(正方形) (125×125)", 125, 125, 0, 0},
};

constexpr Carrier CARRIERS[] = {
    {"PC", CARRIER_PC}, {"docomo", CARRIER_DOCOMO}, {"au", CARRIER_AU}, {"softbank", CARRIER_SOFTBANK}};

// Row and code must stay equal, because EffectLabel uses the code as index. A new effect goes at
// the end, with EFFECT_COUNT raised.
constexpr TransitionEffect TRANSITION_EFFECTS[] = {
    {0, "切り替え効果無し", "effect_none.jpg"},
    {1, "左から右へ覆いかぶさる", "effect_left_over.jpg"},
    {2, "右から左へ覆いかぶさる", "effect_right_over.jpg"},
    {3, "上から下へ覆いかぶさる", "effect_top_over.jpg"},
    {4, "下から上へ覆いかぶさる", "effect_bottom_over.jpg"},
    {5, "左から右へ押し出す", "effect_left_push.jpg"},
    {6, "右から左へ押し出す", "effect_right_push.jpg"},
    {7, "上から下へ押し出す", "effect_top_push.jpg"},
    {8, "下から上へ押し出す", "effect_bottom_push.jpg"},
    {9, "分割して４隅へ消える", "effect_div_out.jpg"},
    {10, "分割して左右へ消える", "effect_divlr_out.jpg"},
    {11, "分割して上下へ消える", "effect_divud_out.jpg"},
    {12, "フェードアウト", "effect_fade_out.jpg"},
    {13, "左上から右下に広がる", "effect_lt_rb.jpg"},
    {14, "右上から左下に広がる", "effect_rt_lb.jpg"},
    {15, "左下から右上に広がる", "effect_lb_rt.jpg"},
    {16, "右下から左上に広がる", "effect_rb_lt.jpg"},
    {17, "中央から広がる", "effect_open.jpg"},
};

// Runs down the left, middle and right columns. The centre has code 0, so rows 0 to 3 hold codes 1
// to 4, row 4 holds 0, and rows 5 to 8 match their codes.
constexpr CodedLabel BASE_POINTS[] = {
    {"左上", 1}, {"左中", 2}, {"左下", 3}, {"中上", 4}, {"中央", 0},
    {"中下", 5}, {"右上", 6}, {"右中", 7}, {"右下", 8},
};

constexpr CodedLabel FIT_MODES[] = {{"切捨", FIT_CROP}, {"余白", FIT_MARGIN}, {"無調整", FIT_NONE}};

// Ties the range checks to the tables; with fewer rows than EFFECT_COUNT, EffectLabel would read
// past the end. The order of the codes isn't checked here.
static_assert(sizeof(TRANSITION_EFFECTS) / sizeof(TRANSITION_EFFECTS[0]) == EFFECT_COUNT);
static_assert(sizeof(BASE_POINTS) / sizeof(BASE_POINTS[0]) == BASE_POINT_COUNT);

}  // namespace

std::span<const StageSize> StageSizes() { return STAGE_SIZES; }
std::span<const Carrier> Carriers() { return CARRIERS; }
std::span<const TransitionEffect> TransitionEffects() { return TRANSITION_EFFECTS; }
std::span<const CodedLabel> BasePoints() { return BASE_POINTS; }
std::span<const CodedLabel> FitModes() { return FIT_MODES; }

const char* EffectLabel(int32_t code) {
  return IsValidEffect(code) ? TRANSITION_EFFECTS[code].label : "";
}

// Takes the first match: among the base points code 0 gives row 4, and code 9 gives -1.
int RowOfCode(std::span<const CodedLabel> rows, int32_t code) {
  for (size_t row = 0; row < rows.size(); ++row) {
    if (rows[row].code == code) return static_cast<int>(row);
  }
  return -1;
}

bool IsValidEffect(int32_t code) { return code >= 0 && code < EFFECT_COUNT; }
bool IsValidBasePoint(int32_t code) { return code >= 0 && code < BASE_POINT_COUNT; }
bool IsValidFitMode(int32_t code) { return code >= 0 && code < FIT_MODE_COUNT; }
bool IsValidCarrier(int32_t code) { return code >= CARRIER_PC && code <= CARRIER_SOFTBANK; }
