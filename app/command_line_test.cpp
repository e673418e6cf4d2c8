#include "app/command_line.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
  const char* raw;
  std::vector<std::string> tokens;
};

TEST(SplitCommandLine, FollowsTheWindowsRules) {
  const SplitCase cases[] = {
      {"", {}},
      {"brenix.exe", {"brenix.exe"}},
      {"  brenix.exe   a.dpg  ", {"brenix.exe", "a.dpg"}},
      {"brenix.exe \"C:\\my clips\\a.dpg\"", {"brenix.exe", "C:\\my clips\\a.dpg"}},
      {"brenix.exe \"\"", {"brenix.exe", ""}},
      {"brenix.exe \"\" out", {"brenix.exe", "", "out"}},
      // No escapes: a backslash before the closing quote is kept.
      {"b \"D:\\out dir\\\" x", {"b", "D:\\out dir\\", "x"}},
      // A closing quote ends the token; what follows starts the next one.
      {"b \"a b\"c d", {"b", "a b", "c", "d"}},
      // A quote inside an unquoted token is ordinary.
      {"b a\"b c", {"b", "a\"b", "c"}},
      {"b C:\\my clips\\a.dpg", {"b", "C:\\my", "clips\\a.dpg"}},
      {"b a\tb", {"b", "a\tb"}},
      {"b \"unclosed token", {"b", "unclosed token"}},
      {"\"C:\\Program Files\\brenix.exe\" in out third",
       {"C:\\Program Files\\brenix.exe", "in", "out", "third"}},
  };
  for (const SplitCase& c : cases) {
    EXPECT_EQ(splitCommandLine(c.raw), c.tokens) << "raw: [" << c.raw << "]";
  }
}

}  // namespace
