#include "textio/text_rules.h"

#include <gtest/gtest.h>

namespace darvelo {
TEST(TextRules, LowerCased) { EXPECT_EQ(lowerCased("AbZ\x8E"), "abz\x8E"); }
}  // namespace darvelo
