// The configuration dialog (template 102): fish count, hide the water, exit only on
// Escape, beside a live preview of the aquarium drawn over the credits in control 1004.
// The preview follows every resize and every click of the water box; a small field
// echoes the codes of the keys pressed in it. Moved to a monitor of another DPI, it
// scales its layout, font and smallest size to it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "display/gdi/gdi_objects.h"
#include "shell/windows/dialog.h"
#include "shell/windows/shared_aquarium.h"
#include "shell/windows_rules/dialog_rules.h"

namespace bw::windows {

class CbrinewhistleDlg : public Dialog {
public:
    // The preview shows the process's aquarium.
    CbrinewhistleDlg(HWND parent, SharedAquarium aquarium);
    // Stops the preview if OK or Cancel did not.
    ~CbrinewhistleDlg() override;

    // The settings: set before doModal, read after IDOK.
    int32_t nbpoisson = 0;
    int32_t sansEau = 0;
    int32_t exitOnlyOnESC = 0;

    static constexpr UINT_PTR kPreviewTimerId = 1;
    static constexpr UINT kPreviewTimerMs = 75;
    static constexpr UINT kAboutCommand = 16;

protected:
    LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void doDataExchange(DataExchange& exchange) override;
    bool preTranslateMessage(MSG& message) override;
    bool onInitDialog() override;
    void onOK() override;
    void onCancel() override;

private:
    void startPreview();
    void stopPreview();
    void onSize(int width, int height);
    void onWaterClicked();
    void onPaint();
    void onDpiChanged(UINT dpi, const RECT& suggested);

    HICON icon_ = nullptr;
    // The DPI the dialog is laid out for, and its font once a DPI change made one.
    UINT dpi_ = 96;
    gdi::OwnedObject font_;
    SharedAquarium shared_;
    int32_t rightMargin_ = 10;
    int32_t bottomMargin_ = 10;
    int32_t minWidth_ = 0;
    int32_t minHeight_ = 0;
    std::string creditsText_;
    std::string keyEchoText_;
    windows_rules::KeyCodeEcho keyEcho_;
    HWND keyEdit_ = nullptr;
};

}  // namespace bw::windows
