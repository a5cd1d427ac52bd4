// The one-line password prompt of the locked saver: what keys do to the password, when
// the line shows and what it says. Hidden until the first key, click or move; then the
// user's name, a bullet per character typed (never the characters), the keyboard's
// layout and a hint while Caps Lock is on; what a check said; gone again, and the
// password wiped, after a while without input. A password handed to a check leaves the
// prompt (the check has its copy), so the next can be typed while PAM takes its time. Plain logic over a SecretBuffer, so tests
// can drive it; the front end turns keys into PromptKeys and draws line().
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/lock/secret_buffer.h"

namespace bw::lock {

enum class PromptKey {
    Character,  // text: the character's UTF-8 in the keyboard's layout
    Erase,      // BackSpace
    Clear,      // Escape
    Submit,     // Return or Enter
    Other,      // a key that types nothing (Shift, an arrow, F1)
};

enum class CheckVerdict { Accepted, Rejected, Unavailable };

// A stretch of the line: its cell bytes (Windows-1252, as the cells hold text) and its
// palette colour.
struct PromptSegment {
    std::string text;
    int32_t color = 0;
    bool operator==(const PromptSegment&) const = default;
};

class PasswordPrompt {
public:
    static constexpr double kHideAfterMs = 20'000;
    // Bullets beyond this many are one ellipsis.
    static constexpr size_t kMostBullets = 32;
    static constexpr int32_t kTextColor = 15;     // white
    static constexpr int32_t kWarningColor = 12;  // light red
    static constexpr int32_t kCapsColor = 14;     // yellow
    static constexpr int32_t kQuietColor = 7;     // light grey

    PasswordPrompt(SecretBuffer& secret, std::string userName);

    // A click or a move: the line shows (or stays).
    void wake(double nowMs);
    // A key went down. text is read only for a Character.
    void key(PromptKey kind, std::span<const char> text, double nowMs);
    void setKeyboard(std::string_view layoutName, bool capsLock);

    // Return was pressed on the shown line and nothing is being checked (a Return during
    // a check waits for its verdict): true once, and the caller starts a check of a copy
    // of secret(), then calls checkStarted(), which wipes it here.
    bool takeSubmit();
    void checkStarted();
    // The check's verdict; problem says why it could not be made (Unavailable). What was
    // typed since stays for the next try, unless the verdict unlocks.
    void checkDone(CheckVerdict verdict, std::string_view problem, double nowMs);
    bool checking() const { return state_ == State::Checking; }

    // Hides the line and wipes the password once it has had no input for kHideAfterMs.
    void tick(double nowMs);
    bool visible() const { return state_ != State::Hidden; }
    std::vector<PromptSegment> line() const;

    const SecretBuffer& secret() const { return secret_; }

private:
    enum class State { Hidden, Typing, Checking, Accepted };
    enum class Note { None, Wrong, TooLong, Unavailable };

    void show(double nowMs);

    SecretBuffer& secret_;
    std::string user_;
    State state_ = State::Hidden;
    Note note_ = Note::None;
    std::string problem_;
    std::string layout_;
    bool capsLock_ = false;
    bool submitted_ = false;
    double lastInputMs_ = 0;
};

// UTF-8 text as cell bytes: Windows-1252 where it has the character, '?' otherwise, and
// no control characters.
std::string toCellText(std::string_view utf8);

}  // namespace bw::lock
