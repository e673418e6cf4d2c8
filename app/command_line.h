// Splitting the raw command line that Windows hands a process.
#pragma once

#include <string>
#include <vector>

// Returns the tokens of raw, the program's own path first: runs of spaces
// separate tokens, a token that opens with a double quote runs to the next
// double quote (neither quote kept, no escapes), any other token to the next
// space.
std::vector<std::string> splitCommandLine(const std::string& raw);
