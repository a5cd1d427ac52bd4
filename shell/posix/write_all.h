// Whole writes to a descriptor, for every Linux front end that writes: the terminal's
// frames, printed pictures, --help.
#pragma once

#include <string_view>

namespace bw::posix {

// Writes every byte, through partial writes and EINTR. False when the output is gone
// (a closed pipe, a hung-up terminal): the caller ends quietly.
bool writeAll(int fd, std::string_view bytes);

// Writes text to standard output and returns the exit status: 0 when it is written, or
// when the reader went away (| head); 1 with one line on standard error naming the reason
// for any other failure (a full disk, a closed descriptor).
int writeStandardOutput(std::string_view text);

}  // namespace bw::posix
