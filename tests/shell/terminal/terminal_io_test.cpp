/*
 * Sets window sizes on the master side of a new pseudo-terminal and checks that terminalSize,
 * asked through the same descriptor, gives a size within the cell ceiling.
 */
#include "shell/terminal/terminal_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "shell/common/number_range.h"

namespace bw::terminal {
namespace {

TEST(TerminalSize, StaysWithinTheCellCeilingWhateverTheTerminalSays) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const struct {
        unsigned short columns, rows;
        TerminalSize expected;
    } cases[] = {
        {80, 24, {80, 24}},
        {10000, 400, {10000, 400}},      // the ceiling itself
        {10000, 10000, {10000, 400}},    // 100 million cells asked for
        {65535, 65535, {10000, 400}},    // the most a terminal can say
        {2000, 5000, {2000, 2000}},
        {400, 65535, {400, 10000}},
        {0, 0, {80, 24}},                // no size known
    };
    // Columns are kept up to 10000 and the rows cut to what 4,000,000 cells leave: 2000 columns
    // allow 4,000,000 / 2000 = 2000 rows.
    for (const auto& c : cases) {
        // winsize puts the rows before the columns, the reverse of the table.
        const winsize size{c.rows, c.columns, 0, 0};
        ASSERT_EQ(::ioctl(master, TIOCSWINSZ, &size), 0);
        const TerminalSize got = terminalSize(master);
        EXPECT_EQ(got, c.expected) << c.columns << "x" << c.rows << " gave " << got.columns << "x" << got.rows;
        // Widened first, since an uncut 65535 x 65535 would overflow 32 bits.
        EXPECT_LE(int64_t{got.columns} * got.rows, common::kMaxGridCells);
    }
    ::close(master);
}

}  // namespace
}  // namespace bw::terminal
