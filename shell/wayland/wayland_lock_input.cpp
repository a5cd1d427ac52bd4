/*
 * Turns the input of a locked screen into calls on the password prompt. A key press fetches the
 * text the key types, judges whether it counts as a character, has the key classified and hands
 * both to the prompt with the time. Pointer moves and clicks only wake the prompt. The typed bytes
 * stay in one local buffer, wiped before the key handler returns.
 */
#include "shell/wayland/wayland_lock_input.h"

#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <array>

#include "shell/lock/secret_buffer.h"
#include "shell/posix/event_loop.h"

namespace bw::wayland {

lock::PromptKey promptKeyOf(uint32_t keysym, uint32_t keycode, bool typesText) {
    using lock::PromptKey;
    // Without a keysym keyPressed fetches no text either, so letters come out as Other here.
    if (keysym == 0) {
        // evdev codes, for a keyboard whose keymap could not be read.
        switch (keycode) {
            case KEY_ENTER:
            case KEY_KPENTER: return PromptKey::Submit;
            case KEY_BACKSPACE: return PromptKey::Erase;
            case KEY_ESC: return PromptKey::Clear;
            default: return PromptKey::Other;
        }
    }
    switch (keysym) {
        case XKB_KEY_Return:
        case XKB_KEY_KP_Enter:
        case XKB_KEY_ISO_Enter: return PromptKey::Submit;
        case XKB_KEY_BackSpace: return PromptKey::Erase;
        case XKB_KEY_Escape: return PromptKey::Clear;
        // Reached only after the named keys, so Return submits even when it yields text.
        default: return typesText ? PromptKey::Character : PromptKey::Other;
    }
}

void LockSink::pointerAt(wl_surface*, double, double) { prompt_.wake(posix::monotonicMs()); }

void LockSink::buttonPressed(uint32_t) { prompt_.wake(posix::monotonicMs()); }

void LockSink::keyPressed(uint32_t keysym, uint32_t keycode) {
    // The character's bytes, wiped as soon as the prompt has them.
    std::array<char, 64> text{};
    const size_t length = keysym != 0 ? client_.keyText(keycode, text) : 0;
    // Control characters (Tab, Ctrl+U) type nothing into a password.
    const bool typesText = length > 0 && static_cast<unsigned char>(text[0]) >= 0x20 && text[0] != 0x7F;
    // The first byte is tested unsigned, so UTF-8 text such as é (0xC3 0xA9) counts as typed. A
    // key that types nothing passes an empty span.
    prompt_.key(promptKeyOf(keysym, keycode, typesText), std::span<const char>(text.data(), typesText ? length : 0),
                posix::monotonicMs());
    lock::wipe(text.data(), text.size());
}

}  // namespace bw::wayland
