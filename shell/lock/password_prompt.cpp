/*
 * Keeps the state of the password line and turns it into coloured segments to draw. Keys edit the
 * shared secret and may mark it submitted; the caller collects that with takeSubmit(), reports
 * checkStarted(), and later hands the verdict to checkDone(). tick() hides an idle line. Text from
 * outside goes through toCellText() first, so line() can join it with cell codes byte by byte.
 */
#include "shell/lock/password_prompt.h"

#include <utility>

#include "display/cell_charset.h"

namespace bw::lock {
namespace {

// The next code point of a UTF-8 text, or U+FFFD for a broken sequence (one byte used).
char32_t nextCodePoint(std::string_view text, size_t& at) {
    const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    // The leading bits give the length: 0xC3 is 110 in its top three bits, so 2 bytes. A stray
    // continuation byte such as 0x80 matches none and gives 0.
    size_t length = first < 0x80 ? 1 : (first >> 5) == 0x6 ? 2 : (first >> 4) == 0xE ? 3 : (first >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || at + length > text.size()) {
        ++at;
        return 0xFFFD;
    }
    // Drops the length bits from the first byte. For C3 A9 the mask is 0x1F and leaves 3; the loop
    // then makes (3 << 6) | 0x29 = 0xE9.
    char32_t point = length == 1 ? first : first & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            // Steps over the first byte only, so the byte that broke the sequence is read again as
            // a possible start. Every path moves at forward, which ends the loop in toCellText().
            ++at;
            return 0xFFFD;
        }
        point = (point << 6) | (byte(at + i) & 0x3F);
    }
    at += length;
    return point;
}

}  // namespace

std::string toCellText(std::string_view utf8) {
    std::string cells;
    for (size_t at = 0; at < utf8.size();) {
        const char32_t point = nextCodePoint(utf8, at);
        // Control characters, both the ASCII ones and U+0080 to U+009F, are dropped rather than
        // shown as '?'.
        if (point < 0x20 || point == 0x7F || (point >= 0x80 && point < 0xA0)) continue;
        const std::optional<uint8_t> cell = cellOfCodePoint(point);
        cells += cell ? static_cast<char>(*cell) : '?';
    }
    return cells;
}

PasswordPrompt::PasswordPrompt(SecretBuffer& secret, std::string userName)
    : secret_(secret), user_(toCellText(userName)) {}

void PasswordPrompt::show(double nowMs) {
    lastInputMs_ = nowMs;
    // Only a hidden line changes state; a running check or an accepted password is left as it is.
    if (state_ == State::Hidden) state_ = State::Typing;
}

void PasswordPrompt::wake(double nowMs) { show(nowMs); }

// Handles a key in any state. A character that wakes the hidden line is also kept as the first of
// the password, and keys typed during a check collect for the next attempt.
void PasswordPrompt::key(PromptKey kind, std::span<const char> text, double nowMs) {
    const bool wasHidden = state_ == State::Hidden;
    show(nowMs);
    if (state_ == State::Accepted) return;
    // The first editing key or Return after a verdict takes its note away; other keys leave it
    // readable.
    if (kind != PromptKey::Other && state_ == State::Typing) note_ = Note::None;
    switch (kind) {
        case PromptKey::Character: secret_.append(text); break;
        case PromptKey::Erase: secret_.eraseLast(); break;
        case PromptKey::Clear: secret_.clear(); break;
        case PromptKey::Submit:
            // The Return that wakes the line only shows it.
            if (wasHidden) break;
            // A password that did not fit is thrown away whole instead of being checked cut short,
            // along with any submit still waiting.
            if (secret_.overflowed()) {
                secret_.clear();
                note_ = Note::TooLong;
                submitted_ = false;
            } else {
                submitted_ = true;
            }
            break;
        case PromptKey::Other: break;
    }
}

void PasswordPrompt::setKeyboard(std::string_view layoutName, bool capsLock) {
    layout_ = toCellText(layoutName);
    capsLock_ = capsLock;
}

// Hands out a submit once. A Return pressed during a check stays pending until the verdict brings
// the state back to Typing, and then starts the next check.
bool PasswordPrompt::takeSubmit() {
    if (!submitted_ || state_ != State::Typing) return false;
    submitted_ = false;
    return true;
}

void PasswordPrompt::checkStarted() {
    state_ = State::Checking;
    note_ = Note::None;
    // The check must have its own copy by now. Emptying the secret here lets what is typed
    // meanwhile form a new password.
    secret_.clear();
}

void PasswordPrompt::checkDone(CheckVerdict verdict, std::string_view problem, double nowMs) {
    // Restarts the hiding delay, so a verdict stays visible for the full time even if the check
    // outlasted it.
    lastInputMs_ = nowMs;
    switch (verdict) {
        case CheckVerdict::Accepted:
            secret_.clear();
            submitted_ = false;
            state_ = State::Accepted;
            note_ = Note::None;
            break;
        // The secret is not cleared here, since it holds only what was typed after the check
        // started.
        case CheckVerdict::Rejected:
            state_ = State::Typing;
            note_ = Note::Wrong;
            break;
        case CheckVerdict::Unavailable:
            state_ = State::Typing;
            note_ = Note::Unavailable;
            problem_ = toCellText(problem);
            break;
    }
}

void PasswordPrompt::tick(double nowMs) {
    // Only Typing times out: the line stays up during a check and after acceptance.
    if (state_ != State::Typing || nowMs - lastInputMs_ < kHideAfterMs) return;
    // Hiding also forgets a half-typed password, so the next key starts from an empty one.
    secret_.clear();
    state_ = State::Hidden;
    note_ = Note::None;
    submitted_ = false;
}

std::vector<PromptSegment> PasswordPrompt::line() const {
    std::vector<PromptSegment> line;
    switch (state_) {
        case State::Hidden: return line;
        case State::Accepted: line.push_back({"Unlocking...", kTextColor}); return line;
        // Goes on to the label and bullets, so typing during a check is visible.
        case State::Checking: line.push_back({"Checking the password...  ", kTextColor}); break;
        case State::Typing: break;
    }
    switch (note_) {
        case Note::None: break;
        case Note::Wrong: line.push_back({"Wrong password.  ", kWarningColor}); break;
        case Note::TooLong:
            line.push_back({"Too long: at most " + std::to_string(SecretBuffer::kCapacity) + " bytes.  ", kWarningColor});
            break;
        case Note::Unavailable:
            line.push_back({"The password cannot be checked" + (problem_.empty() ? "" : ": " + problem_) + ".  ",
                            kWarningColor});
            break;
    }
    line.push_back({"Password" + (user_.empty() ? std::string() : " for " + user_) + ": ", kTextColor});
    const size_t typed = secret_.characters();
    // The row of bullets stops growing at kMostBullets; beyond that an ellipsis stands for the
    // rest, which keeps the line's width bounded.
    std::string bullets(std::min(typed, kMostBullets), static_cast<char>(kCellBullet));
    if (typed > kMostBullets) bullets += static_cast<char>(kCellEllipsis);
    bullets += '_';
    line.push_back({std::move(bullets), kTextColor});
    if (capsLock_) line.push_back({"  Caps Lock is on", kCapsColor});
    if (!layout_.empty()) line.push_back({"  " + layout_, kQuietColor});
    return line;
}

}  // namespace bw::lock
