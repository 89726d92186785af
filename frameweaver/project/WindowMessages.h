#pragma once
// The private messages of Frameweaver's main window. The output job posts its messages to
// the window through an owner interface; the window handles them on its own thread.

#include <cstdint>

enum WindowMessage : uint32_t {
  WM_APP = 0x8000,
  UM_INSERT_SCENE = WM_APP + 100,
  UM_OUTPUT_DONE = WM_APP + 101,
  UM_UPLOAD = WM_APP + 102,
  UM_REFRESH = WM_APP + 103,
  UM_OPEN_WIZARD = WM_APP + 104,
  UM_OUTPUT_CANCELLED = WM_APP + 105,
  UM_WIZARD_UNDO = WM_APP + 106,
  UM_WIZARD_UNDONE = WM_APP + 107,
  UM_SERVER_3GP_UPLOAD = WM_APP + 108,
  UM_SERVER_3G2_UPLOAD = WM_APP + 109,
  UM_SERVER_3GP_SAVE = WM_APP + 110,
  UM_SERVER_3G2_SAVE = WM_APP + 111,
};
