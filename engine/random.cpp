#include "engine/random.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "engine/secure_random.h"

namespace bw {
namespace {

// Reads the OS generator a block at a time: one system call per 256 draws.
class SecureBlockSource {
public:
    uint32_t next() {
        if (used_ == block_.size()) {
            fillSecureRandom(block_.data(), sizeof(block_));
            used_ = 0;
        }
        return block_[used_++];
    }

private:
    std::array<uint32_t, 256> block_{};
    size_t used_ = block_.size();
};

}  // namespace

RandomSource secureRandomSource() {
    return [block = std::make_shared<SecureBlockSource>()] { return block->next(); };
}

RandomSource seededRandomSource(uint64_t seed) {
    // splitmix64: tiny, fast and good enough for a repeatable picture.
    return [state = seed]() mutable {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
    };
}

int32_t randomInRange(RandomSource& random, int32_t a, int32_t b) {
    const int32_t low = std::min(a, b);
    const int32_t high = std::max(a, b);
    const uint32_t u = random();
    const double value =
        (static_cast<double>(high) - static_cast<double>(low) + 1.0) * u / 4294967295.0 + low;
    const double truncated = std::trunc(value);
    // u = 4294967295 lands on high + 1; the clamp keeps every result in range.
    if (truncated <= low) return low;
    if (truncated >= high) return high;
    return static_cast<int32_t>(truncated);
}

double randomReal(RandomSource& random, double low, double high) {
    const uint32_t u = random();
    const double value = low + (high - low) * u / 4294967295.0;
    return std::clamp(value, std::min(low, high), std::max(low, high));
}

}  // namespace bw
