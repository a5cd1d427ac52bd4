// The locked saver's input: keys, clicks and moves go to the password prompt, never to
// the exit rules; a key as the text it types in the keyboard's own layout.
#pragma once

#include <cstdint>

#include "shell/lock/password_prompt.h"
#include "shell/wayland/wayland_client.h"

namespace bw::wayland {

// What a key is to the prompt: Return, Enter, BackSpace and Escape by their keysym (or,
// without a keymap, their usual evdev codes); any other key types what it types, if
// anything.
lock::PromptKey promptKeyOf(uint32_t keysym, uint32_t keycode, bool typesText);

class LockSink : public InputSink {
public:
    LockSink(const Client& client, lock::PasswordPrompt& prompt) : client_(client), prompt_(prompt) {}
    void pointerAt(wl_surface* surface, double x, double y) override;
    void buttonPressed(uint32_t button) override;
    void keyPressed(uint32_t keysym, uint32_t keycode) override;

private:
    const Client& client_;
    lock::PasswordPrompt& prompt_;
};

}  // namespace bw::wayland
