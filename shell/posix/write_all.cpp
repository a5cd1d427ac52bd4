#include "shell/posix/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace bw::posix {

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<size_t>(written));
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Someone made the descriptor non-blocking: wait until it takes more.
            struct pollfd ready {fd, POLLOUT, 0};
            if (::poll(&ready, 1, 1000) < 0 && errno != EINTR) return false;
            continue;
        }
        return false;
    }
    return true;
}

int writeStandardOutput(std::string_view text) {
    if (writeAll(STDOUT_FILENO, text)) return 0;
    // A reader that stops early (| head) is not an error.
    if (errno == EPIPE) return 0;
    std::fprintf(stderr, "brinewhistle: write error: %s\n", std::strerror(errno));
    return 1;
}

}  // namespace bw::posix
