// The configuration dialog as the entry runs it: settings in, settings out after OK.
#include "shell/windows/config_dialog.h"
#include "shell/windows/configuration.h"

namespace bw::windows {

bool runConfigurationDialog(HWND parent, common::SaverSettings& settings, SharedAquarium aquarium) {
    CbrinewhistleDlg dialog(parent, aquarium);
    dialog.nbpoisson = settings.nbpoisson;
    dialog.sansEau = settings.sansEau;
    dialog.exitOnlyOnESC = settings.exitOnlyOnESC;
    if (dialog.doModal() != IDOK) return false;
    settings.nbpoisson = dialog.nbpoisson;
    settings.sansEau = dialog.sansEau;
    settings.exitOnlyOnESC = dialog.exitOnlyOnESC;
    return true;
}

}  // namespace bw::windows
