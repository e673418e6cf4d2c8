// Text as a terminal should show it: on one line, as it is meant.
#pragma once

#include <string>

// Returns text with each control character (below 0x20, 0x7F, and U+0080 to
// U+009F) and each byte that is not part of well-formed UTF-8 written as
// \xNN, one escape a byte; well-formed UTF-8 otherwise stays as it is.
std::string terminalText(const std::string& text);
