// The operating system's secure generator; one implementation per platform.
#pragma once

#include <cstddef>

namespace bw {
void fillSecureRandom(void* buffer, size_t size);
}
