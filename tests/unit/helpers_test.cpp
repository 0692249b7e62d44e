#include "core/helpers.h"

#include <gtest/gtest.h>

namespace lirko {
TEST(Helpers, Placeholder) { EXPECT_EQ(FormatTime(3725), "01:02:05"); }
}  // namespace lirko
