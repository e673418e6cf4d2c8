// The command-line split over arbitrary strings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string raw(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> tokens = splitCommandLine(raw);
  if (tokens.size() > raw.size()) std::abort();
  std::size_t characters = 0;
  for (const std::string& token : tokens) {
    characters += token.size();
    for (const char c : token) {
      if (raw.find(c) == std::string::npos) std::abort();
    }
    // Only a quoted token can hold a space, and no token holds a quote it
    // was cut at: every token is a piece of the raw string.
    if (raw.find(token) == std::string::npos) std::abort();
  }
  if (characters > raw.size()) std::abort();
  return 0;
}
