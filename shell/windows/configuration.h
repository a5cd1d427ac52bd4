// The seam to the configuration dialog: the entry runs it modally and stores the
// settings only when it ends with OK.
#pragma once

#include <windows.h>

#include "shell/common/saver_settings.h"
#include "shell/windows/shared_aquarium.h"

namespace bw::windows {

// Shows the dialog owned by parent (or by no window) with these settings, its preview
// drawn with the process's aquarium; true when the user confirmed with OK, with the edited
// values in settings.
bool runConfigurationDialog(HWND parent, common::SaverSettings& settings, SharedAquarium aquarium);

}  // namespace bw::windows
