/*
 * Checks the buffer that holds a password while it is typed: its memory is locked, erased bytes
 * are zeroed, and an entry that does not fit is marked instead of shortened. Characters go in
 * through append, one call for each typed one, and the tests look past the text into the raw
 * storage to see what is left behind. The locking test compares the kernel's own count before,
 * during and after a buffer's life.
 */
#include "shell/lock/secret_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <string_view>

namespace bw::lock {
namespace {

std::span<const char> bytes(std::string_view text) { return {text.data(), text.size()}; }

bool allZeroFrom(const SecretBuffer& secret, size_t from) {
    const auto page = secret.storage();
    return std::all_of(page.begin() + static_cast<ptrdiff_t>(from), page.end(), [](unsigned char b) { return b == 0; });
}

// Kilobytes of this process's memory locked against swapping, from /proc/self/status.
long lockedKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // "VmLck:" is six characters, so the number is read from position 6; stol skips the blanks
        // before it and stops at the unit behind it.
        if (line.rfind("VmLck:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

TEST(SecretBuffer, LivesInMemoryLockedAgainstSwapping) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer makes mlock do nothing";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "AddressSanitizer makes mlock do nothing";
#endif
#endif
    const long before = lockedKilobytes();
    {
        SecretBuffer secret;
        ASSERT_TRUE(secret.usable());
        // At least, not exactly: the kernel counts locked memory in whole pages. The equal count
        // after the scope shows that the destructor unlocks again.
        EXPECT_GE(lockedKilobytes(), before + static_cast<long>(secret.storage().size() / 1024));
    }
    EXPECT_EQ(lockedKilobytes(), before);
}

TEST(SecretBuffer, TakesTypedCharactersAndErasesWholeOnes) {
    SecretBuffer secret;
    // Characters of 1, 2, 3, 4 and 1 bytes: 11 bytes in all, but 5 characters, which is what
    // eraseLast and characters() go by.
    for (const std::string_view character : {"p", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x90\x9F", "!"}) {
        EXPECT_TRUE(secret.append(bytes(character)));
    }
    EXPECT_EQ(std::string_view(secret.c_str()), "p\xC3\xA9\xE2\x82\xAC\xF0\x9F\x90\x9F!");
    EXPECT_EQ(secret.characters(), 5u);
    secret.eraseLast();
    secret.eraseLast();  // the fish, all four bytes of it
    EXPECT_EQ(std::string_view(secret.c_str()), "p\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(secret.characters(), 3u);
    // Nothing of what was erased stays behind the text.
    EXPECT_TRUE(allZeroFrom(secret, secret.size()));
    secret.eraseLast();
    secret.eraseLast();
    secret.eraseLast();
    secret.eraseLast();  // one more than there is
    EXPECT_EQ(secret.size(), 0u);
    EXPECT_TRUE(allZeroFrom(secret, 0));
}

TEST(SecretBuffer, ClearWipesEveryByte) {
    SecretBuffer secret;
    secret.append(bytes("correct horse battery staple"));
    secret.clear();
    EXPECT_EQ(secret.size(), 0u);
    EXPECT_STREQ(secret.c_str(), "");
    EXPECT_TRUE(allZeroFrom(secret, 0));
}

TEST(SecretBuffer, AnEntryTooLongIsMarkedNotCut) {
    SecretBuffer secret;
    // Leaves room for exactly one byte.
    const std::string filler(SecretBuffer::kCapacity - 1, 'a');
    EXPECT_TRUE(secret.append(bytes(filler)));
    // Two bytes where one is left: dropped whole, and the entry marked.
    EXPECT_FALSE(secret.append(bytes("\xC3\xA9")));
    EXPECT_TRUE(secret.overflowed());
    EXPECT_EQ(secret.size(), filler.size());
    // A character that would fit is no longer taken either: the entry is not the one typed.
    EXPECT_FALSE(secret.append(bytes("b")));
    EXPECT_EQ(secret.size(), filler.size());
    // The refused bytes must not have touched the terminator behind the text.
    EXPECT_EQ(secret.c_str()[secret.size()], '\0');
    // Clearing is what lifts the mark; until then even a fitting byte is refused.
    secret.clear();
    EXPECT_FALSE(secret.overflowed());
    EXPECT_TRUE(secret.append(bytes("b")));
}

TEST(SecretBuffer, HoldsExactlyItsCapacity) {
    SecretBuffer secret;
    for (size_t i = 0; i < SecretBuffer::kCapacity; ++i) ASSERT_TRUE(secret.append(bytes("x"))) << i;
    EXPECT_FALSE(secret.overflowed());
    // The length is found by searching for the terminator, so the storage needs one byte more than
    // kCapacity.
    EXPECT_EQ(std::string_view(secret.c_str()).size(), SecretBuffer::kCapacity);
    EXPECT_FALSE(secret.append(bytes("x")));
    EXPECT_TRUE(secret.overflowed());
}

}  // namespace
}  // namespace bw::lock
