#include "shell/terminal/key_decoder.h"

namespace bw::terminal {
namespace {

constexpr char kEscape = '\x1b';

}  // namespace

bool KeyDecoder::feed(std::string_view bytes) {
    if (!onlyEscape_) return !bytes.empty();
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        switch (state_) {
            case State::Ground:
                if (c == kEscape) state_ = State::Escape;
                break;
            case State::Escape:
                if (c == kEscape) return true;  // the first ESC had nothing after it
                state_ = c == '[' ? State::Csi : c == 'O' ? State::Ss3 : State::Ground;
                break;
            case State::Csi:
                // Parameters and intermediates up to the final byte; an ESC cuts the
                // sequence off, as terminals do, and starts anew.
                if (c == kEscape) {
                    state_ = State::Escape;
                } else if (byte >= 0x40 && byte <= 0x7E) {
                    state_ = State::Ground;
                }
                break;
            case State::Ss3:
                state_ = c == kEscape ? State::Escape : State::Ground;
                break;
        }
    }
    return false;
}

bool KeyDecoder::quiet() {
    const bool escapeKey = state_ == State::Escape;
    state_ = State::Ground;
    return escapeKey;
}

bool keyBytesEndSaver(std::string_view bytes, bool onlyEscape) {
    KeyDecoder decoder(onlyEscape);
    return decoder.feed(bytes) || decoder.quiet();
}

}  // namespace bw::terminal
