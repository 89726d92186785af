#include "frameweaver/project/FrameweaverSettings.h"

FrameweaverSettings DefaultFrameweaverSettings() {
  FrameweaverSettings settings{};
  settings.server_convert = 1;
  return settings;
}
