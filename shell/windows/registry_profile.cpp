/*
 * Reads and writes integer settings in the current user's registry. Both methods get the key path
 * from sectionPath, open the key for that one call and close it before returning, so no handle is
 * kept between calls.
 */
#include "shell/windows/registry_profile.h"

#include <windows.h>

#include <utility>

namespace bw::windows {
namespace {

// Section and key names are plain ASCII identifiers.
std::wstring widen(const char* text) {
    std::wstring wide;
    // Goes through unsigned char so that a byte above 127 is not sign-extended: 0xE9 becomes
    // 0x00E9, not 0xFFE9.
    for (const char* p = text; *p; ++p) wide += static_cast<wchar_t>(static_cast<unsigned char>(*p));
    return wide;
}

}  // namespace

RegistryProfile::RegistryProfile(std::wstring company, std::wstring application)
    : company_(std::move(company)), application_(std::move(application)) {}

std::wstring RegistryProfile::sectionPath(const char* section) const {
    return L"Software\\" + company_ + L"\\" + application_ + L"\\" + widen(section);
}

int32_t RegistryProfile::getInt(const char* section, const char* key, int32_t defaultValue) const {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, sectionPath(section).c_str(), 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS) {
        return defaultValue;
    }
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    const LONG status = RegQueryValueExW(handle, widen(key).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(handle);
    // A value longer than four bytes already fails the query with ERROR_MORE_DATA; the size test
    // rejects a REG_DWORD stored with fewer.
    if (status != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value) return defaultValue;
    return static_cast<int32_t>(value);
}

bool RegistryProfile::writeInt(const char* section, const char* key, int32_t value) const {
    HKEY handle = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, sectionPath(section).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, &handle, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    // The bits are kept as they are: -1 is stored as 0xFFFFFFFF, and the cast in getInt turns it
    // back into -1.
    const DWORD stored = static_cast<DWORD>(value);
    const LONG status = RegSetValueExW(handle, widen(key).c_str(), 0, REG_DWORD,
                                       reinterpret_cast<const BYTE*>(&stored), sizeof stored);
    RegCloseKey(handle);
    return status == ERROR_SUCCESS;
}

}  // namespace bw::windows
