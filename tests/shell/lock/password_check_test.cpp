#include "shell/lock/password_check.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <future>
#include <string>

namespace bw::lock {
namespace {

// Waits for the check's descriptor without a deadline of its own: a check that never
// ends fails the test by ctest's timeout, not by a guess at how long it may take.
void waitReady(const PasswordCheck& check) {
    pollfd ready{check.readyFd(), POLLIN, 0};
    ASSERT_EQ(poll(&ready, 1, -1), 1);
}

TEST(PasswordCheck, ChecksBesideTheLoopAndReportsThroughItsDescriptor) {
    std::string seen;
    bool signalsBlocked = false;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    PasswordCheck check([&](const char* password) {
        released.wait();
        seen = password;
        sigset_t mask;
        pthread_sigmask(SIG_SETMASK, nullptr, &mask);
        signalsBlocked = sigismember(&mask, SIGTERM) == 1 && sigismember(&mask, SIGINT) == 1;
        return CheckResult{CheckVerdict::Unavailable, "no such module"};
    });
    ASSERT_TRUE(check.usable());
    SecretBuffer secret;
    secret.append(std::span<const char>("s3cret", 6));
    ASSERT_TRUE(check.start(secret));
    EXPECT_TRUE(check.running());
    // The check reads a copy of its own: the typed one may be wiped at once.
    secret.clear();
    // One at a time, and nothing to take before it is done.
    EXPECT_FALSE(check.start(secret));
    EXPECT_FALSE(check.take());
    release.set_value();
    waitReady(check);
    const std::optional<CheckResult> result = check.take();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->verdict, CheckVerdict::Unavailable);
    EXPECT_EQ(result->problem, "no such module");
    EXPECT_EQ(seen, "s3cret");
    const auto copy = check.tried().storage();
    EXPECT_TRUE(std::all_of(copy.begin(), copy.end(), [](unsigned char b) { return b == 0; })) << "the copy is wiped";
    EXPECT_TRUE(signalsBlocked);
    EXPECT_FALSE(check.running());
    EXPECT_FALSE(check.take());

    // The next check runs as the first did.
    ASSERT_TRUE(check.start(secret));
    waitReady(check);
    ASSERT_TRUE(check.take());
}

TEST(PasswordCheck, WaitsForARunningCheckWhenItGoes) {
    bool finished = false;
    std::promise<void> entered;
    {
        PasswordCheck check([&](const char*) {
            entered.set_value();
            finished = true;
            return CheckResult{CheckVerdict::Accepted, ""};
        });
        SecretBuffer secret;
        ASSERT_TRUE(check.start(secret));
        entered.get_future().wait();
    }
    EXPECT_TRUE(finished);
}

}  // namespace
}  // namespace bw::lock

namespace bw::lock {
namespace {

TEST(PasswordCheck, ADiscardedCheckLeavesNothingToTake) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    PasswordCheck check([&](const char*) {
        released.wait();
        return CheckResult{CheckVerdict::Accepted, ""};
    });
    SecretBuffer secret;
    ASSERT_TRUE(check.start(secret));
    release.set_value();
    check.discard();
    EXPECT_FALSE(check.running());
    // Its descriptor is quiet again and no verdict is left over for the next saver.
    pollfd ready{check.readyFd(), POLLIN, 0};
    EXPECT_EQ(poll(&ready, 1, 0), 0);
    EXPECT_FALSE(check.take());
}

}  // namespace
}  // namespace bw::lock
