/*
 * Keeps the typed password in one memory page that is locked, or in none at all: page_ stays null
 * when mapping or locking fails, and append() then refuses input. Bytes go in at size_, come off a
 * whole character at a time, and are zeroed before the page is given back.
 */
#include "shell/lock/secret_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

namespace bw::lock {

void wipe(void* data, size_t size) {
    if (size == 0) return;
    explicit_bzero(data, size);
}

SecretBuffer::SecretBuffer() {
    const long page = sysconf(_SC_PAGESIZE);
    pageSize_ = page > 0 ? static_cast<size_t>(page) : 4096;
    void* mapped = mmap(nullptr, pageSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return;
    if (mlock(mapped, pageSize_) != 0) {
        munmap(mapped, pageSize_);
        return;
    }
    // Not in a core dump; zeros in a child a library forks (PAM's helper, say).
    madvise(mapped, pageSize_, MADV_DONTDUMP);
#ifdef MADV_WIPEONFORK
    madvise(mapped, pageSize_, MADV_WIPEONFORK);
#endif
    page_ = static_cast<unsigned char*>(mapped);
}

SecretBuffer::~SecretBuffer() {
    if (!page_) return;
    wipe(page_, pageSize_);
    munlock(page_, pageSize_);
    munmap(page_, pageSize_);
}

bool SecretBuffer::append(std::span<const char> bytes) {
    if (!page_ || overflowed_) return false;
    // size_ stays at or below kCapacity, so the subtraction cannot wrap. With 510 bytes held, a
    // two-byte character is dropped whole and sets overflowed_.
    if (bytes.size() > kCapacity - size_) {
        overflowed_ = true;
        return false;
    }
    std::memcpy(page_ + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
    // The capacity of 511 leaves byte 512 for this terminator.
    page_[size_] = 0;
    return true;
}

void SecretBuffer::eraseLast() {
    if (size_ == 0) return;
    size_t start = size_ - 1;
    // Back over UTF-8 continuation bytes (10xxxxxx) to the character's first byte.
    while (start > 0 && (page_[start] & 0xC0) == 0x80) --start;
    // The zeros also end the shortened string for c_str().
    wipe(page_ + start, size_ - start);
    size_ = start;
}

void SecretBuffer::clear() {
    if (page_) wipe(page_, pageSize_);
    size_ = 0;
    overflowed_ = false;
}

size_t SecretBuffer::characters() const {
    size_t count = 0;
    for (size_t i = 0; i < size_; ++i) {
        if ((page_[i] & 0xC0) != 0x80) ++count;
    }
    return count;
}

const char* SecretBuffer::c_str() const { return page_ ? reinterpret_cast<const char*>(page_) : ""; }

std::span<const unsigned char> SecretBuffer::storage() const { return {page_, page_ ? pageSize_ : 0}; }

}  // namespace bw::lock
