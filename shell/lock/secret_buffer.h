// The password as it is typed, and nowhere else of ours: in a page of its own, locked
// against swapping, left out of core dumps and wiped in a forked child, and wiped on every
// clear and when it goes. It never becomes a std::string, a line of output or an
// environment variable; PAM reads it in place.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace bw::lock {

class SecretBuffer {
public:
    // PAM takes answers of at most 512 bytes with their terminating NUL (PAM_MAX_RESP_SIZE).
    static constexpr size_t kCapacity = 511;

    SecretBuffer();
    ~SecretBuffer();
    SecretBuffer(const SecretBuffer&) = delete;
    SecretBuffer& operator=(const SecretBuffer&) = delete;

    // The page could be had and locked in memory; a buffer that is not usable takes nothing.
    bool usable() const { return page_ != nullptr; }

    // Adds one typed character's bytes. A character that does not fit is dropped and the
    // buffer marked overflowed until the next clear: such an entry is no password to try.
    bool append(std::span<const char> bytes);
    // Drops the last character (its whole UTF-8 sequence), wiping its bytes.
    void eraseLast();
    // Wipes every byte.
    void clear();

    size_t size() const { return size_; }
    // Characters, as UTF-8 counts them: what the prompt shows bullets for.
    size_t characters() const;
    bool overflowed() const { return overflowed_; }
    // NUL-terminated, for PAM's conversation.
    const char* c_str() const;

    // The whole page, so a test can see that nothing is left of a cleared password.
    std::span<const unsigned char> storage() const;

private:
    unsigned char* page_ = nullptr;
    size_t pageSize_ = 0;
    size_t size_ = 0;
    bool overflowed_ = false;
};

// Wipes memory so that the compiler cannot leave the stores out.
void wipe(void* data, size_t size);

}  // namespace bw::lock
