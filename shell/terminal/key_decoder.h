// The key rule of the terminal saver: which bytes a terminal delivers end it.
#pragma once

#include <string_view>

namespace bw::terminal {

// The keys a terminal delivers, read by read: a key sequence that one read splits is
// judged whole. With onlyEscape, only an Escape key ends the saver: a lone ESC, or an ESC
// followed by another ESC; an ESC that starts a sequence (arrow and function keys: ESC [
// ... or ESC O x) or an Alt chord (ESC x) does not. Whether an ESC at the end of a read is
// a key or the start of a sequence is decided by the next read, or by quiet() when the
// terminal says nothing more for an escape delay. Holds a state, never the bytes.
class KeyDecoder {
public:
    explicit KeyDecoder(bool onlyEscape) : onlyEscape_(onlyEscape) {}
    // The bytes of one read; true when they end the saver.
    bool feed(std::string_view bytes);
    // Whether an ESC waits for what follows it.
    bool waitingAfterEscape() const { return state_ == State::Escape; }
    // The terminal stayed quiet: an ESC that waits is the Escape key, a sequence cut off
    // is dropped. True when that ends the saver.
    bool quiet();

private:
    enum class State { Ground, Escape, Csi, Ss3 };
    bool onlyEscape_;
    State state_ = State::Ground;
};

// Whether the bytes of one read end the saver, the terminal being quiet after them.
bool keyBytesEndSaver(std::string_view bytes, bool onlyEscape);

}  // namespace bw::terminal
