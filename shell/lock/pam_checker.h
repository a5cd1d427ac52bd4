// Checks the password of the user running the program through PAM, service
// "brinewhistle" (/etc/pam.d/brinewhistle, which the package installs: the system's
// common auth). Built only where the PAM headers are (see shell/lock/CMakeLists.txt).
#pragma once

#include <string>

#include "shell/lock/password_check.h"

namespace bw::lock {

inline constexpr const char* kPamService = "brinewhistle";

// Whether this build checks passwords at all.
bool pamBuilt();

// The user whose password unlocks: the one the program runs as. Empty when the system
// knows no name for it.
std::string sessionUserName();

// Blocks for as long as PAM takes: a wrong password takes at least two seconds.
CheckResult checkWithPam(const std::string& user, const char* password);

}  // namespace bw::lock
