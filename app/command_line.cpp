/*
 * Cuts a raw command line into tokens in one scan from left to right; each pass skips spaces, then
 * takes one quoted or plain token.
 */
#include "app/command_line.h"

#include <algorithm>

std::vector<std::string> splitCommandLine(const std::string& raw) {
  std::vector<std::string> tokens;
  std::size_t pos = 0;
  while (true) {
    while (pos < raw.size() && raw[pos] == ' ') ++pos;
    if (pos == raw.size()) return tokens;
    if (raw[pos] == '"') {
      const std::size_t close = raw.find('"', pos + 1);
      const std::size_t end = close == std::string::npos ? raw.size() : close;
      tokens.push_back(raw.substr(pos + 1, end - pos - 1));
      pos = close == std::string::npos ? raw.size() : close + 1;
    } else {
      // For the last token find returns npos, the largest size_t, which min turns into raw's end.
      const std::size_t end = std::min(raw.find(' ', pos), raw.size());
      tokens.push_back(raw.substr(pos, end - pos));
      pos = end;
    }
  }
}
