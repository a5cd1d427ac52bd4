#include "shell/windows/brinewhistle_app.h"

#include <commctrl.h>

#include <string>

#include "resources/resource_ids.h"
#include "shell/windows/configuration.h"
#include "shell/windows/registry_profile.h"
#include "shell/windows_rules/command_line.h"

namespace bw::windows {

using windows_rules::LaunchMode;
using windows_rules::LaunchRequest;

namespace {

// The frame timing reads the high-resolution counter.
MonotonicClock performanceCounter() {
    return MonotonicClock{
        [](int64_t& frequency) {
            LARGE_INTEGER value{};
            const bool ok = QueryPerformanceFrequency(&value) != 0;
            frequency = value.QuadPart;
            return ok;
        },
        [] {
            LARGE_INTEGER value{};
            QueryPerformanceCounter(&value);
            return static_cast<int64_t>(value.QuadPart);
        }};
}

// The profile is named after the application title, string 57344.
std::wstring applicationTitle(HINSTANCE instance) {
    wchar_t title[128]{};
    if (LoadStringW(instance, IDS_APP_TITLE, title, 128) > 0) return title;
    return L"Brinewhistle";
}

// Lower-cases in the current code page, so multibyte characters stay whole.
std::string lowerCased(const std::string& text) {
    // The call works in place on a copy and takes a length in bytes, not characters.
    std::string lowered = text;
    if (!lowered.empty()) CharLowerBuffA(lowered.data(), static_cast<DWORD>(lowered.size()));
    return lowered;
}

// Window handles travel as 32-bit numbers; sign-extending them rebuilds the handle on a
// 64-bit system as the system itself does.
HWND windowFromNumber(uint64_t number) {
    // 0xFFFF0010 becomes 0xFFFFFFFFFFFF0010 on a 64-bit system; the upper half of the number given
    // is dropped, and 0 gives a null handle.
    return reinterpret_cast<HWND>(static_cast<intptr_t>(static_cast<int32_t>(number)));
}

}  // namespace

CbrinewhistleApp::CbrinewhistleApp()
    : aquarium_(secureRandomSource(), performanceCounter()), renderer_(backend_, aquarium_.view()) {}

// The aquarium stops before the renderer it draws through goes.
CbrinewhistleApp::~CbrinewhistleApp() {
    saverWindow_.reset();
    aquarium_.stop();
}

bool CbrinewhistleApp::initInstance() {
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    const RegistryProfile profile(L"VANTOR", applicationTitle(instance()));

    const LaunchRequest request = windows_rules::parseCommandLine(lowerCased(commandLine()));

    common::SaverSettings settings;
    settings.nbpoisson = profile.getInt(common::kSettingsSection, common::kKeyFishCount, 6);
    settings.sansEau = profile.getInt(common::kSettingsSection, common::kKeyHideWater, 0);
    settings.exitOnlyOnESC = profile.getInt(common::kSettingsSection, common::kKeyExitOnlyOnEsc, 0);

    const LaunchMode mode = windows_rules::launchModeOf(request);
    if (mode == LaunchMode::ConfigureOwned || mode == LaunchMode::ConfigureWithoutOwner) {
        HWND owner = nullptr;
        if (mode == LaunchMode::ConfigureOwned) {
            // The settings page passes its own window; a number that names no window is ignored.
            const HWND asked = windowFromNumber(request.configOwner);
            owner = asked && IsWindow(asked) ? asked : GetActiveWindow();
        }
        if (runConfigurationDialog(owner, settings, shared())) {
            profile.writeInt(common::kSettingsSection, common::kKeyFishCount, settings.nbpoisson);
            profile.writeInt(common::kSettingsSection, common::kKeyHideWater, settings.sansEau);
            profile.writeInt(common::kSettingsSection, common::kKeyExitOnlyOnEsc, settings.exitOnlyOnESC);
        }
        return false;
    }

    saverWindow_ = std::make_unique<CSaverWindow>(shared(), settings);
    const HWND parent = windowFromNumber(request.previewParent);
    if (!saverWindow_->createSaverWindow(mode == LaunchMode::Preview ? parent : nullptr)) return false;
    setMainWindow(saverWindow_.get());
    return true;
}

int CbrinewhistleApp::exitInstance() {
    saverWindow_.reset();
    return Application::exitInstance();
}

}  // namespace bw::windows
