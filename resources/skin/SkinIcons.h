#pragma once
// The small pictures on the skin buttons that say what each button does.

#include "resources/skin/SkinCanvas.h"

enum class Icon {
  Power, Film, Gear, Plus, Page, Floppy, Cross, Help, Folder, Picture, Sliders, Upload, Wand, Note,
  Undo, Check, Eraser, Trash, Palette, Stop, Play,
};

// The icon drawn in a square of the given size centred at (cx, cy).
void DrawIcon(SkinCanvas& canvas, Icon icon, float cx, float cy, float size);
