#pragma once
// Where the main window's controls sit (pixels of the client area) and which skin bitmaps its
// buttons show: the fixed tables of the window.

#include <array>
#include <cstdint>

#include "common/skin/SkinStatic.h"

struct ControlPlace {
  int32_t id;
  int32_t x, y, width, height;
};

struct MainButton {
  int32_t control;
  int32_t upBitmap, downBitmap;
  int32_t x, y, width, height;
  bool refusedWhileBusy;
};

// The 19 skin buttons in command order.
inline constexpr std::array<MainButton, 19> MAIN_BUTTONS = {{
    {1000, 163, 164, 914, 650, 100, 30, true},   // 0 quit
    {1003, 175, 176, 409, 650, 100, 30, false},  // 1 output (cancels a running job)
    {1008, 173, 174, 611, 650, 100, 30, true},   // 2 output settings
    {1009, 152, 151, 10, 322, 100, 30, true},    // 3 add scene
    {1010, 158, 157, 5, 650, 100, 30, true},     // 4 new project
    {1011, 160, 161, 106, 650, 100, 30, false},  // 5 save project
    {1012, 154, 153, 111, 322, 100, 30, true},   // 6 delete scene
    {1021, 169, 170, 813, 650, 100, 30, false},  // 7 help
    {1023, 178, 177, 260, 376, 44, 30, true},    // 8 choose picture
    {1024, 178, 177, 945, 540, 44, 30, true},    // 9 choose sound
    {1027, 162, 159, 207, 650, 100, 30, true},   // 10 open project
    {1030, 179, 180, 945, 390, 44, 30, true},    // 11 caption colour
    {1031, 172, 171, 308, 650, 100, 30, true},   // 12 material library
    {1033, 167, 168, 712, 650, 100, 30, true},   // 13 environment settings
    {1034, 165, 166, 510, 650, 100, 30, false},  // 14 upload (cancels a running job)
    {1035, 155, 156, 414, 322, 100, 30, true},   // 15 wizard
    {1038, 186, 187, 885, 605, 100, 30, false},  // 16 start Tonesmith
    {1039, 182, 181, 940, 337, 44, 30, false},   // 17 play / stop
    {1040, 184, 185, 212, 322, 100, 30, false},  // 18 undo
}};

enum MainCommand : int32_t {
  CMD_QUIT = 0, CMD_OUTPUT, CMD_OUTPUT_SETTINGS, CMD_ADD_SCENE, CMD_NEW_PROJECT, CMD_SAVE_PROJECT,
  CMD_DELETE_SCENE, CMD_HELP, CMD_CHOOSE_PICTURE, CMD_CHOOSE_SOUND, CMD_OPEN_PROJECT, CMD_CAPTION_COLOUR,
  CMD_MATERIAL_LIBRARY, CMD_ENVIRONMENT, CMD_UPLOAD, CMD_WIZARD, CMD_START_TONESMITH, CMD_PLAY_STOP, CMD_UNDO,
};

// The bitmaps of the play / stop button while the preview is stopped.
inline constexpr int32_t STOPPED_UP_BITMAP = 210, STOPPED_DOWN_BITMAP = 209;

inline constexpr int32_t CLIENT_WIDTH = 1020, CLIENT_HEIGHT = 690;
inline constexpr int32_t BACKGROUND_BITMAP = 183;
inline constexpr SkinRect PICTURE_AREA{20, 446, 260, 626};  // left, top, right, bottom

// The hidden frame of the movie preview.
inline constexpr ControlPlace PREVIEW_FRAME{1064, 565, 5, 432, 325};
// The output's progress, in the free room under the sound field; shown only while it runs.
inline constexpr ControlPlace PROGRESS_BAR{0, 668, 610, 210, 18};

// The fields, combos and labels; the first rows are the moves of the window's set-up. The
// background picture carries the picture group's heading; the other headings are labels. The
// caption's X and Y are wider than the set-up's 26 pixels, which cut a position of three digits.
inline constexpr std::array<ControlPlace, 26> FIELD_PLACES = {{
    {1019, 668, 397, 270, 20},  // caption
    {1048, 667, 432, 26, 22},   // "X"
    {1049, 744, 432, 26, 22},   // "Y"
    {1020, 705, 432, 38, 22},   // caption X
    {1029, 782, 432, 38, 22},   // caption Y
    {1015, 668, 545, 270, 20},  // sound path
    {1051, 332, 367, 56, 19},   // "シーン名"
    {1013, 400, 365, 227, 19},  // scene name
    {1053, 332, 389, 56, 19},   // "長さ"
    {1022, 400, 392, 49, 19},   // duration
    {1001, 10, 5, 545, 310},    // scene list
    {1014, 20, 381, 236, 20},   // picture path
    {1059, 332, 421, 56, 19},   // "効果"
    {1018, 400, 419, 150, 22},  // effect
    {1028, 560, 419, 49, 20},   // effect time
    {1054, 332, 453, 56, 19},   // "基点"
    {1036, 400, 451, 110, 22},  // base point
    {1058, 332, 485, 56, 19},   // "調整"
    {1037, 400, 483, 110, 22},  // fit
    {1055, 332, 517, 20, 19},   // "X"
    {1016, 400, 515, 49, 20},   // picture X
    {1056, 460, 517, 20, 19},   // "Y"
    {1017, 480, 515, 49, 20},   // picture Y
    {1046, 565, 337, 370, 20},  // preview position
    {1060, 668, 375, 120, 19},  // "テキスト"
    {1061, 668, 523, 120, 19},  // "サウンド"
}};
