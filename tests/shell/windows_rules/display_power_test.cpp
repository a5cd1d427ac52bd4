/*
 * Plays short sequences of power messages into a DisplayPowerWatch, checking the action returned
 * for each one and, after the last, whether the watch holds the display to be off. An answer
 * depends on the messages before it, so order matters within a sequence, and each sequence starts
 * with a watch of its own. The table's entries become separate test cases through the
 * parameterised suite.
 */
#include "shell/windows_rules/display_power.h"

#include <gtest/gtest.h>

#include <vector>

namespace bw::windows_rules {
namespace {

using namespace power_msg;
using P = PowerAction;

// The expected action belongs to the message's place in its sequence, not to the message alone:
// the first off gives StopDrawing, a second one straight after it gives None.
struct Message {
    uint64_t event;
    bool consoleDisplayState;
    uint32_t value;
    PowerAction expected;
};

constexpr Message off(PowerAction expected) { return {kPowerSettingChange, true, 0, expected}; }
constexpr Message on(PowerAction expected) { return {kPowerSettingChange, true, 1, expected}; }
constexpr Message dimmed(PowerAction expected) { return {kPowerSettingChange, true, 2, expected}; }
constexpr Message resumed(PowerAction expected) { return {kResumeAutomatic, false, 0, expected}; }

struct Sequence {
    const char* name;
    std::vector<Message> messages;
    // Checked separately because a last answer of None does not tell the state: "another setting
    // while off" ends with None and must still be off.
    bool offAtEnd;
};

const Sequence kSequences[] = {
    // Registering brings the current state at once: on is no change.
    {"first notification says on", {on(P::None)}, false},
    {"off, then on", {on(P::None), off(P::StopDrawing), on(P::ResumeDrawing)}, false},
    {"off twice stops once", {off(P::StopDrawing), off(P::None), on(P::ResumeDrawing), on(P::None)}, false},
    {"dimmed is still drawn", {dimmed(P::None), off(P::StopDrawing), dimmed(P::ResumeDrawing)}, false},
    {"stays off", {on(P::None), off(P::StopDrawing)}, true},
    {"unknown value changes nothing", {{kPowerSettingChange, true, 7, P::None}, off(P::StopDrawing),
                                       {kPowerSettingChange, true, 7, P::None}}, true},
    {"another setting is ignored", {{kPowerSettingChange, false, 0, P::None}, {kPowerSettingChange, false, 1, P::None}}, false},
    {"another setting while off", {off(P::StopDrawing), {kPowerSettingChange, false, 1, P::None}}, true},
    // Waking from sleep: a pause; with the display still off, its own notification resumes.
    {"resume automatic", {resumed(P::ResumeStopwatch)}, false},
    {"resume by the user", {{kResumeSuspend, false, 0, P::ResumeStopwatch}}, false},
    {"resume while off", {off(P::StopDrawing), resumed(P::None), {kResumeSuspend, false, 0, P::None}, on(P::ResumeDrawing)}, false},
    {"other power events", {{0x0004, false, 0, P::None}, {0x000A, false, 0, P::None}, {0x8013, false, 0, P::None}}, false},
};

class DisplayPowerTable : public testing::TestWithParam<Sequence> {};

TEST_P(DisplayPowerTable, ActsOnEachMessage) {
    const Sequence& sequence = GetParam();
    DisplayPowerWatch watch;
    for (size_t i = 0; i < sequence.messages.size(); ++i) {
        const Message& m = sequence.messages[i];
        // A mismatch does not end the loop, so later messages still run; the index printed counts
        // from 0.
        EXPECT_EQ(watch.onPowerBroadcast(m.event, m.consoleDisplayState, m.value), m.expected)
            << sequence.name << ", message " << i;
    }
    EXPECT_EQ(watch.displayOff(), sequence.offAtEnd) << sequence.name;
}

// Numbered names, since the sequences' own names hold spaces and commas, which GoogleTest does not
// accept in a test name. case2 is "off twice stops once".
INSTANTIATE_TEST_SUITE_P(Messages, DisplayPowerTable, testing::ValuesIn(kSequences),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
}  // namespace bw::windows_rules
