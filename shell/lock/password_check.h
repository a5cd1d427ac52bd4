// A password check that runs beside the saver: PAM may take seconds (its delay after a
// wrong password, a network service), while the compositor wants its frames and pings
// answered and the user may type on. One check at a time, on a thread of its own with
// every signal blocked; the loop watches readyFd() and takes the verdict. The check reads
// a copy of the password in locked memory of its own, which nothing else touches while it
// runs and which is wiped as soon as the verdict is taken.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "shell/lock/password_prompt.h"
#include "shell/lock/secret_buffer.h"

namespace bw::lock {

struct CheckResult {
    CheckVerdict verdict = CheckVerdict::Rejected;
    std::string problem;  // why it could not be checked (Unavailable); never the password
};

// Checks a NUL-terminated password.
using Checker = std::function<CheckResult(const char* password)>;

class PasswordCheck {
public:
    explicit PasswordCheck(Checker checker);
    // Waits for a check still running: its thread reads the buffer it was given.
    ~PasswordCheck();
    PasswordCheck(const PasswordCheck&) = delete;
    PasswordCheck& operator=(const PasswordCheck&) = delete;

    // A pipe could be made; without one, no check can run.
    bool usable() const { return pipe_[0] >= 0 && tried_.usable(); }
    // Readable once a check has its verdict.
    int readyFd() const { return pipe_[0]; }
    bool running() const { return thread_.joinable(); }

    // Starts checking a copy of what secret holds now (the caller may wipe it at once);
    // false while another check runs.
    bool start(const SecretBuffer& secret);
    // The verdict, once readyFd() was readable; nothing while the check runs.
    std::optional<CheckResult> take();
    // Waits for a check still running and drops its verdict: the saver it was for is gone.
    void discard();

    // The copy under check, so a test can see it wiped.
    const SecretBuffer& tried() const { return tried_; }

private:
    Checker checker_;
    SecretBuffer tried_;
    int pipe_[2] = {-1, -1};
    std::thread thread_;
    CheckResult result_;
};

}  // namespace bw::lock
