#include "shell/lock/pam_checker.h"

#include <pwd.h>
#include <security/pam_appl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace bw::lock {
namespace {

// At least this long after a wrong password, whatever the modules ask for.
constexpr unsigned kFailDelayMicroseconds = 2'000'000;

struct Conversation {
    const char* password;
    bool answered = false;
};

// The answer PAM frees: a copy of the password in memory locked against swapping.
char* lockedCopy(const char* password) {
    const size_t size = std::strlen(password) + 1;
    char* copy = static_cast<char*>(std::calloc(1, size));
    if (!copy) return nullptr;
    // Locked before the password is in it.
    mlock(copy, size);
    std::memcpy(copy, password, size);
    return copy;
}

void dropReplies(pam_response* replies, int count) {
    for (int i = 0; i < count; ++i) {
        if (!replies[i].resp) continue;
        explicit_bzero(replies[i].resp, std::strlen(replies[i].resp));
        std::free(replies[i].resp);
    }
    std::free(replies);
}

// Answers the one hidden prompt with the password typed. Another hidden prompt (a second
// factor) or a visible one (a user name) cannot be answered from a one-line prompt.
int converse(int count, const pam_message** messages, pam_response** answers, void* data) {
    auto* conversation = static_cast<Conversation*>(data);
    if (count <= 0 || count > PAM_MAX_NUM_MSG) return PAM_CONV_ERR;
    auto* replies = static_cast<pam_response*>(std::calloc(static_cast<size_t>(count), sizeof(pam_response)));
    if (!replies) return PAM_BUF_ERR;
    for (int i = 0; i < count; ++i) {
        switch (messages[i]->msg_style) {
            case PAM_PROMPT_ECHO_OFF:
                if (conversation->answered || !(replies[i].resp = lockedCopy(conversation->password))) {
                    dropReplies(replies, count);
                    return PAM_CONV_ERR;
                }
                conversation->answered = true;
                break;
            case PAM_ERROR_MSG:
            case PAM_TEXT_INFO: break;
            default: dropReplies(replies, count); return PAM_CONV_ERR;
        }
    }
    *answers = replies;
    return PAM_SUCCESS;
}

}  // namespace

bool pamBuilt() { return true; }

std::string sessionUserName() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name) return {};
    return found->pw_name;
}

CheckResult checkWithPam(const std::string& user, const char* password) {
    if (user.empty()) return {CheckVerdict::Unavailable, "the system has no name for this user"};
    Conversation conversation{password};
    const pam_conv conv{converse, &conversation};
    pam_handle_t* handle = nullptr;
    int status = pam_start(kPamService, user.c_str(), &conv, &handle);
    if (status != PAM_SUCCESS) return {CheckVerdict::Unavailable, std::string("PAM: ") + pam_strerror(handle, status)};
    pam_fail_delay(handle, kFailDelayMicroseconds);
    status = pam_authenticate(handle, 0);
    CheckResult result;
    switch (status) {
        case PAM_SUCCESS:
            result.verdict = CheckVerdict::Accepted;
            // Renewed tickets and the like, where a module keeps any; no reason to refuse.
            pam_setcred(handle, PAM_REFRESH_CRED);
            break;
        case PAM_AUTH_ERR:
        case PAM_CRED_INSUFFICIENT:
        case PAM_MAXTRIES:
        case PAM_PERM_DENIED: result.verdict = CheckVerdict::Rejected; break;
        default:
            result.verdict = CheckVerdict::Unavailable;
            result.problem = std::string("PAM: ") + pam_strerror(handle, status);
            break;
    }
    pam_end(handle, status);
    return result;
}

}  // namespace bw::lock
