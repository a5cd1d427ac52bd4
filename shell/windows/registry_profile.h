// The per-user profile store: 32-bit integers under
// HKEY_CURRENT_USER\Software\<company>\<application>\<section>.
#pragma once

#include <cstdint>
#include <string>

namespace bw::windows {

class RegistryProfile {
public:
    RegistryProfile(std::wstring company, std::wstring application);

    // The stored value as a signed 32-bit integer; the default when the key or value is
    // missing or the value is not a REG_DWORD.
    int32_t getInt(const char* section, const char* key, int32_t defaultValue) const;
    // Stores a REG_DWORD, creating the keys on the way. True on success.
    bool writeInt(const char* section, const char* key, int32_t value) const;

private:
    std::wstring sectionPath(const char* section) const;

    std::wstring company_;
    std::wstring application_;
};

}  // namespace bw::windows
