#include "app/terminal_text.h"

#include <gtest/gtest.h>

namespace {

TEST(TerminalText, EscapesControlsAndBrokenUtf8AndKeepsTheRest) {
  const std::pair<std::string, std::string> cases[] = {
      {"Unknown input file format! (DPG3)", "Unknown input file format! (DPG3)"},
      {"a\nb", "a\\x0Ab"},
      {"\x1b[2J", "\\x1B[2J"},
      {"tab\there\x7f", "tab\\x09here\\x7F"},
      {"\xc4PG0", "\\xC4PG0"},                       // a lone lead byte
      {"фильм.dpg", "фильм.dpg"},                    // Cyrillic
      {"動画.dpg", "動画.dpg"},                      // Japanese
      {"\xf0\x9f\x8e\xac", "\xf0\x9f\x8e\xac"},      // an emoji, four bytes
      {"\xc2\x85", "\\xC2\\x85"},                    // U+0085, a C1 control
      {"\xc2\xa0", "\xc2\xa0"},                      // U+00A0 is no control
      {"\xc0\xaf", "\\xC0\\xAF"},                    // overlong
      {"\xed\xa0\x80", "\\xED\\xA0\\x80"},           // a surrogate
      {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // past U+10FFFF
      {"\xe6\x97", "\\xE6\\x97"},                    // cut short at the end
      {std::string("a\0b", 3), "a\\x00b"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(terminalText(text), shown) << shown;
}

}  // namespace
