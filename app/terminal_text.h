// Text as a terminal should show it: on one line, as it is meant.
#pragma once

#include <cstddef>
#include <string>

// Returns the length of the well-formed UTF-8 sequence at text[at], or 0 when
// the byte there starts none (RFC 3629: no overlong forms, no surrogates,
// nothing past U+10FFFF).
std::size_t utf8SequenceLength(const std::string& text, std::size_t at);

// Returns text with each control character (below 0x20, 0x7F, and U+0080 to
// U+009F) and each byte that is not part of well-formed UTF-8 written as
// \xNN, one escape a byte; well-formed UTF-8 otherwise stays as it is.
std::string terminalText(const std::string& text);
