#include "engine/secure_random.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#include <bcrypt.h>
#elif defined(__EMSCRIPTEN__)
#include <unistd.h>
#else
#include <sys/random.h>
#include <cerrno>
#endif

namespace bw {

void fillSecureRandom(void* buffer, size_t size) {
#ifdef _WIN32
    if (BCryptGenRandom(nullptr, static_cast<PUCHAR>(buffer), static_cast<ULONG>(size),
                        BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) {
        std::abort();
    }
#elif defined(__EMSCRIPTEN__)
    // The browser's crypto.getRandomValues, which takes at most 256 bytes a call.
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        const size_t part = size < 256 ? size : 256;
        if (getentropy(bytes, part) != 0) std::abort();
        bytes += part;
        size -= part;
    }
#else
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        const ssize_t got = getrandom(bytes, size, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            std::abort();  // no entropy source at all: nothing sensible to draw from
        }
        bytes += got;
        size -= static_cast<size_t>(got);
    }
#endif
}

}  // namespace bw
