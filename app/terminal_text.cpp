/*
 * Makes text fit to show on one terminal line by walking it one UTF-8 sequence at a time. Each
 * step measures the sequence, then either copies it whole or writes its bytes as escapes, so the
 * position moves on by at least one byte and the walk ends.
 */
#include "app/terminal_text.h"

#include <cstddef>

std::size_t utf8SequenceLength(const std::string& text, std::size_t at) {
  // Past the end this gives 0, which no continuation range admits, so a sequence cut short is
  // refused without a length check.
  const auto byte = [&](std::size_t i) {
    return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u;
  };
  const unsigned first = byte(0);
  if (first < 0x80) return 1;
  std::size_t length = 0;
  unsigned low = 0x80, high = 0xBF;  // the range of the second byte
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    if (first == 0xE0) low = 0xA0;
    if (first == 0xED) high = 0x9F;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    if (first == 0xF0) low = 0x90;
    if (first == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

namespace {

bool isControl(const std::string& text, std::size_t at, std::size_t length) {
  const auto first = static_cast<unsigned char>(text[at]);
  if (length == 1) return first < 0x20 || first == 0x7F;
  // U+0080 to U+009F are C2 80 to C2 9F.
  return length == 2 && first == 0xC2 && static_cast<unsigned char>(text[at + 1]) <= 0x9F;
}

void appendEscape(std::string& out, unsigned char byte) {
  static const char kHex[] = "0123456789ABCDEF";
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 0xF];
}

}  // namespace

std::string terminalText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t length = utf8SequenceLength(text, at);
    if (length == 0 || isControl(text, at, length)) {
      // A broken byte is escaped alone and the next one is measured afresh: C4 followed by "PG0"
      // loses only the C4.
      const std::size_t escaped = length == 0 ? 1 : length;
      for (std::size_t i = 0; i < escaped; ++i) {
        appendEscape(out, static_cast<unsigned char>(text[at + i]));
      }
      at += escaped;
    } else {
      out.append(text, at, length);
      at += length;
    }
  }
  return out;
}
