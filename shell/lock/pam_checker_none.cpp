// Built when the PAM headers were not found: --lock then refuses (see lock_plan.h).
#include "shell/lock/pam_checker.h"

namespace bw::lock {

bool pamBuilt() { return false; }

std::string sessionUserName() { return {}; }

CheckResult checkWithPam(const std::string&, const char*) {
    return {CheckVerdict::Unavailable, "this build has no PAM support"};
}

}  // namespace bw::lock
