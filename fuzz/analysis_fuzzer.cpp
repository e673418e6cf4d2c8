// The analysis over arbitrary bytes: its JSON must always parse, and it
// must never read past the file: the size it reports is the file's, and
// every stream's bytes lie inside it.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/analysis_report.h"
#include "dpg/analysis.h"

namespace {

// Set once by LLVMFuzzerInitialize; each input then overwrites the one file at this path.
std::string gPath;
unsigned char gBuffer[1 << 16];

// Aborting is what libFuzzer records as a crash, together with the input that led to it.
void require(bool condition) {
  if (!condition) std::abort();
}

// A JSON reader that only says whether text is one well-formed value.
struct Json {
  // Held by reference, so the text must outlive the reader. The position never passes text.size(),
  // which keeps the compare in take from throwing.
  const std::string& text;
  std::size_t at;
};

void skipSpace(Json& json) {
  while (json.at < json.text.size() && (json.text[json.at] == ' ' || json.text[json.at] == '\n')) {
    ++json.at;
  }
}

// Moves on only when word matches, so a caller can try one alternative after another from the same
// place.
bool take(Json& json, const char* word) {
  const std::string expected(word);
  if (json.text.compare(json.at, expected.size(), expected) != 0) return false;
  json.at += expected.size();
  return true;
}

bool value(Json& json);

bool string(Json& json) {
  if (!take(json, "\"")) return false;
  while (json.at < json.text.size()) {
    // Where char is signed, a byte from 0x80 up would be negative without the cast and fail the
    // control-character check below.
    const auto c = static_cast<unsigned char>(json.text[json.at++]);
    if (c == '"') return true;
    if (c < 0x20) return false;
    if (c == '\\') {
      if (json.at >= json.text.size()) return false;
      const char escaped = json.text[json.at++];
      if (escaped == 'u') {
        if (json.at + 4 > json.text.size()) return false;
        json.at += 4;
      } else if (std::string("\"\\/bfnrt").find(escaped) == std::string::npos) {
        return false;
      }
    }
  }
  return false;
}

bool number(Json& json) {
  const std::size_t start = json.at;
  take(json, "-");
  while (json.at < json.text.size() &&
         std::string("0123456789.eE+-").find(json.text[json.at]) != std::string::npos) {
    ++json.at;
  }
  return json.at > start && json.text[start] != '.' && json.text.compare(start, 3, "nan") != 0;
}

template <typename Item>
bool sequence(Json& json, char close, Item item) {
  skipSpace(json);
  if (take(json, std::string(1, close).c_str())) return true;
  // A comma demands another item: in [1,] the item reader meets the bracket, number takes nothing,
  // and the sequence fails.
  do {
    skipSpace(json);
    if (!item(json)) return false;
    skipSpace(json);
  } while (take(json, ","));
  return take(json, std::string(1, close).c_str());
}

bool value(Json& json) {
  skipSpace(json);
  if (json.at >= json.text.size()) return false;
  const char c = json.text[json.at];
  if (c == '{') {
    ++json.at;
    return sequence(json, '}', [](Json& inner) {
      if (!string(inner)) return false;
      skipSpace(inner);
      return take(inner, ":") && value(inner);
    });
  }
  if (c == '[') {
    ++json.at;
    return sequence(json, ']', [](Json& inner) { return value(inner); });
  }
  if (c == '"') return string(json);
  return take(json, "null") || take(json, "true") || take(json, "false") || number(json);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A writable array, because mkdtemp replaces the X's in place.
  char pattern[] = "/tmp/brenix-analysis-XXXXXX";
  gPath = std::string(mkdtemp(pattern)) + "/in.dpg";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The stream is a temporary, destroyed at the end of this statement, so the bytes are flushed
  // and the file is closed before platformOpenInput opens it.
  std::ofstream(gPath, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const PlatformFile file = platformOpenInput(gPath);
  require(file.handle != kNoFile);
  const DpgAnalysis analysis = analyzeDpg(file, gBuffer, sizeof gBuffer);
  platformClose(file);
  require(!analysis.readFailed && analysis.size == size);
  for (const StreamReport& stream : analysis.streams) {
    require(stream.start + stream.present <= size);
  }
  const std::string text = jsonReport(gPath, analysis);
  Json json{text, 0};
  require(value(json));
  skipSpace(json);
  // One value must use up the whole text apart from closing spaces and newlines; {}x would stop at
  // 2 of 3.
  require(json.at == text.size());
  return 0;
}
