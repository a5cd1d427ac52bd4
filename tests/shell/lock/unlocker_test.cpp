/*
 * Runs an Unlocker together with a PasswordPrompt, with a lambda in place of the real password
 * check. The prompt writes into the unlocker's own secret, and turn moves things on: it takes a
 * waiting Return, starts the check, and in a later call returns the verdict. Between those calls
 * the test waits on readyFd.
 */
#include "shell/lock/unlocker.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <string>

namespace bw::lock {
namespace {

class UnlockerTurns : public testing::Test {
protected:
    void type(std::string_view text) {
        for (const char c : text) prompt.key(PromptKey::Character, std::span<const char>(&c, 1), 0);
    }
    // The verdict of the check under way, waited for on its descriptor (no deadline of
    // our own: ctest's timeout catches a check that never ends).
    std::optional<CheckResult> verdict() {
        pollfd ready{unlocker.readyFd(), POLLIN, 0};
        // Anything but one ready descriptor, an interrupted wait included, gives no result, which
        // the callers' ASSERT_TRUE reports.
        if (poll(&ready, 1, -1) != 1) return std::nullopt;
        return unlocker.turn(prompt, true, 0);
    }

    // Declared before the unlocker because the check writes to it: it is then destroyed after the
    // unlocker. The tests read it once the verdict is in.
    std::string checked;
    Unlocker unlocker{[this](const char* password) {
                          checked = password;
                          return CheckResult{checked == "right" ? CheckVerdict::Accepted : CheckVerdict::Rejected, ""};
                      },
                      "alice"};
    // Comes after the unlocker, whose secret and user name it is built from.
    PasswordPrompt prompt{unlocker.secret(), unlocker.user()};
};

TEST_F(UnlockerTurns, AReturnWaitsUntilTheSessionIsLocked) {
    ASSERT_TRUE(unlocker.usable());
    type("right");
    prompt.key(PromptKey::Submit, {}, 0);
    // False means the session is not locked yet. The Return stays with the prompt, and the next
    // turn starts the check from it with no new key; that turn has no verdict to return either.
    EXPECT_FALSE(unlocker.turn(prompt, false, 0));
    EXPECT_FALSE(prompt.checking());
    EXPECT_FALSE(unlocker.turn(prompt, true, 0));
    EXPECT_TRUE(prompt.checking());
    const std::optional<CheckResult> result = verdict();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->verdict, CheckVerdict::Accepted);
    EXPECT_EQ(checked, "right");
    EXPECT_EQ(unlocker.secret().size(), 0u);
    type("late");
    // After settle nothing typed late may be left in the secret.
    unlocker.settle();
    EXPECT_EQ(unlocker.secret().size(), 0u);
}

TEST_F(UnlockerTurns, AWrongPasswordIsWipedAndTheNextTryRuns) {
    type("wrong");
    prompt.key(PromptKey::Submit, {}, 0);
    unlocker.turn(prompt, true, 0);
    std::optional<CheckResult> result = verdict();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->verdict, CheckVerdict::Rejected);
    EXPECT_EQ(unlocker.secret().size(), 0u);
    EXPECT_TRUE(std::all_of(unlocker.secret().storage().begin(), unlocker.secret().storage().end(),
                            [](unsigned char b) { return b == 0; }));
    // Nothing more to take, and no check without a Return.
    EXPECT_FALSE(unlocker.turn(prompt, true, 0));
    type("right");
    EXPECT_FALSE(unlocker.turn(prompt, true, 0));
    EXPECT_FALSE(prompt.checking());
    prompt.key(PromptKey::Submit, {}, 0);
    unlocker.turn(prompt, true, 0);
    result = verdict();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->verdict, CheckVerdict::Accepted);
}

}  // namespace
}  // namespace bw::lock
