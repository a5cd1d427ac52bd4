/*
 * Tests how terminal input is sorted into the Escape key and other keys, to decide whether the
 * saver ends. The difficulty is that arrow and function keys also begin with the Escape byte, and
 * a read may stop anywhere inside such a sequence. KeyDecoder therefore keeps its state between
 * feed() calls and holds back a trailing Escape until either more bytes or quiet() settle it.
 * keyBytesEndSaver judges one complete piece of input, and feedInPieces drives the decoder over
 * chosen cuts.
 */
#include "shell/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string_view>

#include "shell/common/ini_settings.h"

namespace bw::terminal {
namespace {

TEST(KeyDecoder, DecidesWhichKeysEndTheSaver) {
    struct Case {
        const char* name;
        std::string_view bytes;
        // The answers for the two modes: any key ends the saver, or only the Escape key does.
        bool endsAnyKey;
        bool endsOnlyEscape;
    };
    const Case cases[] = {
        {"nothing read", "", false, false},
        {"a letter", "x", true, false},
        {"Enter", "\r", true, false},
        {"a lone Escape", "\x1b", true, true},
        {"letters then Escape", "ab\x1b", true, true},
        {"Escape pressed twice", "\x1b\x1b", true, true},
        {"arrow key (CSI)", "\x1b[A", true, false},
        {"arrow key (SS3)", "\x1bOA", true, false},
        {"function key with parameters", "\x1b[15;5~", true, false},
        {"two arrows", "\x1b[A\x1b[B", true, false},
        {"arrow then Escape", "\x1b[C\x1b", true, true},
        {"Alt+x", "\x1bx", true, false},
        {"an unfinished sequence", "\x1b[1;", true, false},
        {"Escape then an arrow", std::string_view("\x1b\x1b[A", 4), true, true},
    };
    for (const Case& c : cases) {
        // The bytes are taken as complete here, so an Escape at their end counts as the key itself
        // and does not wait for more.
        EXPECT_EQ(keyBytesEndSaver(c.bytes, false), c.endsAnyKey) << c.name;
        EXPECT_EQ(keyBytesEndSaver(c.bytes, true), c.endsOnlyEscape) << c.name;
    }
}

// Feeds the bytes in pieces cut at the given offsets, without a quiet moment between
// them; then the terminal goes quiet. Whether the saver ended, and where.
struct Outcome {
    bool ended = false;
    // Set only together with ended: the feeds had not decided and quiet() did.
    bool byQuiet = false;
};
// The cuts must ascend and stay within the bytes, as cut - from would wrap around otherwise. Cuts
// {1, 3} of four bytes give pieces of 1, 2 and 1 bytes; equal cuts give an empty piece. Feeding
// stops at the first piece that ends the saver.
Outcome feedInPieces(std::string_view bytes, std::initializer_list<size_t> cuts) {
    KeyDecoder keys(true);
    size_t from = 0;
    for (const size_t cut : cuts) {
        if (keys.feed(bytes.substr(from, cut - from))) return Outcome{true, false};
        from = cut;
    }
    if (keys.feed(bytes.substr(from))) return Outcome{true, false};
    if (keys.quiet()) return Outcome{true, true};
    return Outcome{};
}

TEST(KeyDecoder, KeySequencesSplitAnywhereAreNotTheEscapeKey) {
    const std::string_view sequences[] = {
        "\x1b[A\x1b[B\x1b[C\x1b[D",  // arrows
        "\x1bOA\x1bOP",              // SS3 arrow and F1
        "\x1b[15;5~\x1b[1;5H",       // function keys with parameters
        "\x1bx\x1b[200~pasted\x1b[201~",  // an Alt chord, a bracketed paste
    };
    for (const std::string_view bytes : sequences) {
        // Tries each ordered pair of cuts, including those at both ends: the 12 bytes of the first
        // sequence give 13 * 14 / 2 = 91 pairs. Some of them part the Escape byte from the bracket
        // that follows it.
        for (size_t first = 0; first <= bytes.size(); ++first) {
            for (size_t second = first; second <= bytes.size(); ++second) {
                const Outcome outcome = feedInPieces(bytes, {first, second});
                // The sequence is escaped for the message, so a failure does not send live control
                // bytes to the terminal.
                EXPECT_FALSE(outcome.ended) << "cut at " << first << " and " << second << " of "
                                            << common::escapeForMessage(bytes);
            }
        }
    }
}

TEST(KeyDecoder, TheEscapeKeyIsKnownWhateverTheReadsAndOnlyOnceQuietWhenLast) {
    struct Case {
        const char* name;
        std::string_view bytes;
        bool decidedByQuiet;  // the Escape is the last byte: only the quiet moment tells
    };
    // A second Escape byte settles a held one, as no sequence continues that way; this is why the
    // second and fourth cases end during a feed. In the other two the Escape comes last.
    const Case cases[] = {
        {"arrows, then Escape", "\x1b[A\x1b[B\x1b", true},
        {"Escape, then an arrow", "\x1b\x1b[A", false},
        {"Escape inside a cut-off sequence", "\x1b[1;\x1b", true},
        {"Escape after an SS3 introducer", "\x1bO\x1b\x1b", false},
    };
    for (const Case& c : cases) {
        // With the cut at the full length the last feed is empty. It must not count as a quiet
        // moment, or byQuiet would come out false for an Escape at the end.
        for (size_t cut = 0; cut <= c.bytes.size(); ++cut) {
            const Outcome outcome = feedInPieces(c.bytes, {cut});
            EXPECT_TRUE(outcome.ended) << c.name << ", cut at " << cut;
            EXPECT_EQ(outcome.byQuiet, c.decidedByQuiet) << c.name << ", cut at " << cut;
        }
    }
}

TEST(KeyDecoder, AnEscapeAtTheEndOfAReadWaitsForTheNext) {
    KeyDecoder keys(true);
    // The arrow is complete, but the Escape after it may start another sequence. The next feed
    // turns it into a second arrow, so nothing is left for quiet() to decide.
    EXPECT_FALSE(keys.feed("\x1b[A\x1b"));
    EXPECT_TRUE(keys.waitingAfterEscape());
    EXPECT_FALSE(keys.feed("[B"));
    EXPECT_FALSE(keys.waitingAfterEscape());
    EXPECT_FALSE(keys.quiet());
    // Without --exit-on-esc nothing waits: any byte ends it at once.
    KeyDecoder anyKey(false);
    EXPECT_TRUE(anyKey.feed("\x1b"));
    EXPECT_FALSE(anyKey.waitingAfterEscape());
}

}  // namespace
}  // namespace bw::terminal
