/*
 * CVersion's text is the first field, a dot, then the second and third fields written back to
 * back, and the fourth is not used: {1, 2, 12, 0} gives "1.212" and {2, 10, 0, 7} gives "2.100".
 * With no version the text is empty, and a default CVersion gives "3.00".
 */
#include <gtest/gtest.h>

#include "data/CVersion.h"

TEST(Version, BuildVersion) { EXPECT_EQ(CVersion().GetVersionString(), "3.00"); }

TEST(Version, Formatting) {
  struct Case {
    FileVersion version;
    const char* text;
  };
  const Case cases[] = {{{3, 0, 0, 0}, "3.00"},  {{1, 0, 3, 0}, "1.03"},
                        {{1, 2, 12, 0}, "1.212"}, {{2, 10, 0, 7}, "2.100"},
                        {{65535, 65535, 65535, 65535}, "65535.6553565535"}};
  for (const Case& c : cases) EXPECT_EQ(CVersion(c.version).GetVersionString(), c.text);
  EXPECT_EQ(CVersion(std::nullopt).GetVersionString(), "");
}
