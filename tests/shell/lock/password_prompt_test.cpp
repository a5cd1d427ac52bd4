/*
 * Drives a PasswordPrompt with keys, wakes, ticks and check verdicts, giving the time as plain
 * numbers, and checks the line, its colours and its visibility. The prompt and the test share one
 * SecretBuffer: keys go in through the prompt, and the test reads the stored bytes from the buffer
 * itself. An entry passes through takeSubmit, checkStarted and checkDone in that order, with the
 * test playing the checker between them. The last test stands apart and checks how toCellText
 * turns UTF-8 into one-byte cells.
 */
#include "shell/lock/password_prompt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "display/cell_charset.h"

namespace bw::lock {
namespace {

// Joins the segments with nothing between them, so the blanks in the expected lines have to come
// from the segments themselves. Colours are lost here and are checked on the segments instead.
std::string textOf(const PasswordPrompt& prompt) {
    std::string text;
    for (const PromptSegment& segment : prompt.line()) text += segment.text;
    return text;
}

class Prompt : public testing::Test {
protected:
    // One key per byte, so this suits ASCII only: a two-byte character would arrive as two keys.
    // All keys of one call carry the same time.
    void type(std::string_view text, double at = 1000) {
        for (const char c : text) prompt.key(PromptKey::Character, std::span<const char>(&c, 1), at);
    }
    void press(PromptKey key, double at = 1000) { prompt.key(key, {}, at); }
    std::string bullets(size_t n) const { return std::string(n, static_cast<char>(kCellBullet)); }

    // Must stay above the prompt, which is built on it: members are constructed in the order they
    // are declared.
    SecretBuffer secret;
    PasswordPrompt prompt{secret, "alice"};
};

TEST_F(Prompt, HiddenUntilInputThenShowsBulletsNeverTheCharacters) {
    EXPECT_FALSE(prompt.visible());
    EXPECT_TRUE(prompt.line().empty());
    prompt.wake(0);
    EXPECT_EQ(textOf(prompt), "Password for alice: _");
    type("hunter2");
    const std::string shown = textOf(prompt);
    EXPECT_EQ(shown, "Password for alice: " + bullets(7) + "_");
    for (const char c : std::string_view("hunter2")) {
        if (c == 'e' || c == 'r') continue;  // in "Password for"
        EXPECT_EQ(shown.find(c), std::string::npos) << c;
    }
    EXPECT_STREQ(secret.c_str(), "hunter2");
}

TEST_F(Prompt, TheFirstKeyTypedCountsTheWakingReturnDoesNot) {
    type("h");
    EXPECT_TRUE(prompt.visible());
    EXPECT_STREQ(secret.c_str(), "h");
    SecretBuffer other;
    PasswordPrompt fresh(other, "");
    fresh.key(PromptKey::Submit, {}, 0);
    EXPECT_TRUE(fresh.visible());
    EXPECT_FALSE(fresh.takeSubmit());
    // The prompt is up by now, so this Return submits, though nothing was typed. takeSubmit hands
    // a request out once, so asking again gives false.
    fresh.key(PromptKey::Submit, {}, 10);
    EXPECT_TRUE(fresh.takeSubmit());  // an empty password is a password
    EXPECT_FALSE(fresh.takeSubmit());
}

TEST_F(Prompt, EditsWithBackSpaceAndEscape) {
    type("abc");
    press(PromptKey::Erase);
    EXPECT_STREQ(secret.c_str(), "ab");
    press(PromptKey::Other);
    EXPECT_STREQ(secret.c_str(), "ab");
    press(PromptKey::Clear);
    EXPECT_STREQ(secret.c_str(), "");
    EXPECT_TRUE(prompt.visible());
}

TEST_F(Prompt, ACheckTakesThePasswordAwayAndTheNextOneCanBeTypedMeanwhile) {
    type("wrong");
    press(PromptKey::Submit);
    ASSERT_TRUE(prompt.takeSubmit());
    prompt.checkStarted();
    EXPECT_TRUE(prompt.checking());
    // The check has its own copy: nothing of the password stays here.
    EXPECT_EQ(secret.size(), 0u);
    // A size of 0 alone would not show that the bytes are gone, so the whole storage is looked at.
    EXPECT_TRUE(std::all_of(secret.storage().begin(), secret.storage().end(), [](unsigned char b) { return b == 0; }));
    EXPECT_EQ(textOf(prompt), "Checking the password...  Password for alice: _");
    // Typed meanwhile, for the next try; its Return waits for the verdict.
    type("right");
    press(PromptKey::Submit);
    EXPECT_FALSE(prompt.takeSubmit());
    EXPECT_EQ(textOf(prompt), "Checking the password...  Password for alice: " + bullets(5) + "_");
    prompt.checkDone(CheckVerdict::Rejected, "", 2000);
    EXPECT_EQ(textOf(prompt), "Wrong password.  Password for alice: " + bullets(5) + "_");
    EXPECT_EQ(prompt.line().front().color, PasswordPrompt::kWarningColor);
    EXPECT_STREQ(secret.c_str(), "right");
    // The Return pressed during the check was kept, not dropped: once the verdict is in, it
    // submits "right" without another key.
    ASSERT_TRUE(prompt.takeSubmit());
    prompt.checkStarted();
    // The checker's own text goes into the message, which adds the full stop. The next character
    // typed takes the message away again.
    prompt.checkDone(CheckVerdict::Unavailable, "PAM: Module is unknown", 3000);
    EXPECT_EQ(textOf(prompt), "The password cannot be checked: PAM: Module is unknown.  Password for alice: _");
    type("x");
    EXPECT_EQ(textOf(prompt), "Password for alice: " + bullets(1) + "_");

    press(PromptKey::Submit);
    ASSERT_TRUE(prompt.takeSubmit());
    prompt.checkStarted();
    type("typed while the right one was checked");
    // Acceptance wipes even what was typed during the check, and keys after it are no longer
    // stored.
    prompt.checkDone(CheckVerdict::Accepted, "", 4000);
    EXPECT_EQ(secret.size(), 0u);
    EXPECT_EQ(textOf(prompt), "Unlocking...");
    type("more");
    EXPECT_EQ(secret.size(), 0u);
}

TEST_F(Prompt, AnEntryTooLongIsRefusedWithoutACheck) {
    const std::string flood(SecretBuffer::kCapacity + 100, 'q');
    type(flood);
    EXPECT_TRUE(secret.overflowed());
    // The line stops at kMostBullets and shows an ellipsis for the rest, so its length does not
    // give a long entry's length away.
    EXPECT_EQ(textOf(prompt), "Password for alice: " + bullets(PasswordPrompt::kMostBullets) +
                                  static_cast<char>(kCellEllipsis) + "_");
    press(PromptKey::Submit);
    EXPECT_FALSE(prompt.takeSubmit());
    EXPECT_EQ(secret.size(), 0u);
    EXPECT_EQ(textOf(prompt).rfind("Too long: at most 511 bytes.", 0), 0u);
}

TEST_F(Prompt, GoesAwayAndWipesAfterAWhileWithoutInput) {
    type("half", 1000);
    prompt.tick(1000 + PasswordPrompt::kHideAfterMs - 1);
    EXPECT_TRUE(prompt.visible());
    // The time to hide counts from the latest input. This moves it from 1000 to 5000, so the tick
    // that would have ended the first wait finds the prompt still up; at exactly 5000 +
    // kHideAfterMs it goes.
    prompt.wake(5000);  // a move keeps it up
    prompt.tick(1000 + PasswordPrompt::kHideAfterMs);
    EXPECT_TRUE(prompt.visible());
    prompt.tick(5000 + PasswordPrompt::kHideAfterMs);
    EXPECT_FALSE(prompt.visible());
    EXPECT_EQ(secret.size(), 0u);
    // Not while a check runs: its verdict is still to come.
    type("again", 100000);
    press(PromptKey::Submit, 100000);
    ASSERT_TRUE(prompt.takeSubmit());
    prompt.checkStarted();
    prompt.tick(100000 + 10 * PasswordPrompt::kHideAfterMs);
    EXPECT_TRUE(prompt.visible());
}

TEST_F(Prompt, SaysTheLayoutAndCapsLock) {
    // The literal is split because a hex escape takes every hex digit that follows: "\xA7ais"
    // would read the 'a' as part of the number.
    prompt.setKeyboard("Fran\xC3\xA7" "ais", true);
    prompt.wake(0);
    const auto line = prompt.line();
    // Two segments make up the bare line, so the hints start at index 2, Caps Lock before the
    // layout. An empty layout name adds no segment.
    ASSERT_EQ(line.size(), 4u);
    EXPECT_EQ(line[2], (PromptSegment{"  Caps Lock is on", PasswordPrompt::kCapsColor}));
    EXPECT_EQ(line[3], (PromptSegment{"  Fran\xE7" "ais", PasswordPrompt::kQuietColor}));
    prompt.setKeyboard("", false);
    EXPECT_EQ(prompt.line().size(), 2u);
}

TEST(CellText, KeepsWhatTheCellsCanShow) {
    struct Case {
        std::string_view utf8;
        std::string cells;
    };
    const Case cases[] = {
        {"English (US)", "English (US)"},
        {"Deutsch (Schweiz) \xE2\x80\x93 \xC3\xBC", "Deutsch (Schweiz) \x96 \xFC"},
        {"\xE2\x80\xA2\xE2\x82\xAC", "\x95\x80"},
        {"\xE6\x97\xA5\xE6\x9C\xAC", "??"},      // no Japanese in the cells
        {"a\tb\nc\x7F\xC2\x85", "abc"},             // control characters go
        {"\xC3", "?"},                              // a broken sequence
        {"\xF0\x9F\x90", "???"},
    };
    for (const Case& c : cases) EXPECT_EQ(toCellText(c.utf8), c.cells) << c.utf8;
}

}  // namespace
}  // namespace bw::lock
