#include <gtest/gtest.h>

#include "platform/posix_private.h"

namespace {

TEST(TemporaryName, IsHiddenAndCutToTheDirectorysNameMax) {
  struct Case {
    std::string name;
    std::size_t nameMax;
    std::string temporary;
  };
  const std::string suffix = "Ab3dEf9h";
  const Case cases[] = {
      {"clip.mp2", 255, ".clip.mp2.Ab3dEf9h"},
      {"", 255, "..Ab3dEf9h"},
      {std::string(245, 'n'), 255, "." + std::string(245, 'n') + ".Ab3dEf9h"},
      {std::string(255, 'n'), 255, "." + std::string(245, 'n') + ".Ab3dEf9h"},
      {std::string(300, 'n'), 30, "." + std::string(20, 'n') + ".Ab3dEf9h"},
      // No room for the name at all still leaves a hidden name of its own.
      {"clip.mp2", 5, "..Ab3dEf9h"},
      // A cut never falls inside a character: "фильм" is two bytes a letter,
      // "動画" three.
      {"фильм.mp2", 10 + 5, ".фи.Ab3dEf9h"},
      {"фильм.mp2", 10 + 4, ".фи.Ab3dEf9h"},
      {"動画.mp2", 10 + 5, ".動.Ab3dEf9h"},
      {"動画.mp2", 10 + 6, ".動画.Ab3dEf9h"},
  };
  for (const Case& c : cases) {
    const std::string temporary = temporaryName(c.name, suffix, c.nameMax);
    EXPECT_EQ(temporary, c.temporary) << c.name << " at " << c.nameMax;
    EXPECT_LE(temporary.size(), std::max<std::size_t>(c.nameMax, suffix.size() + 2));
  }
}

}  // namespace
