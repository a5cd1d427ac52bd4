// The about box of the system menu: template 100, nothing but its OK button.
#pragma once

#include "resources/dialog_ids.h"
#include "shell/windows/dialog.h"

namespace bw::windows {

class CAboutDlg : public Dialog {
public:
    explicit CAboutDlg(HWND parent) : Dialog(IDD_ABOUTBOX, parent) {}
};

}  // namespace bw::windows
