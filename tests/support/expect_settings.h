// Checks the three settings at once, with what was read for context.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "shell/common/saver_settings.h"

namespace bw {

struct Expected {
    int32_t fish, hideWater, onlyEscape;
};

inline void expectSettings(const common::SaverSettings& s, Expected e, const std::string& context) {
    EXPECT_EQ(s.nbpoisson, e.fish) << context;
    EXPECT_EQ(s.sansEau, e.hideWater) << context;
    EXPECT_EQ(s.exitOnlyOnESC, e.onlyEscape) << context;
}

}  // namespace bw
