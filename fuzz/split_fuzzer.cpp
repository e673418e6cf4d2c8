// The whole run over arbitrary input bytes: the header reader, the
// stream-info writer and the stream copies. The outputs must be exact slices
// of the input whose lengths follow the header.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/run.h"

namespace {

std::string gDir;

// The run's messages are not what this target checks.
void dropMessage(const Message&) {}

void require(bool condition) {
  if (!condition) std::abort();
}

std::int32_t longAt(const std::string& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const std::size_t at = offset + i;
    if (at < bytes.size())
      value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << (8 * i);
  }
  return static_cast<std::int32_t>(value);
}

std::string readBack(const std::string& path, bool& present) {
  std::ifstream in(path, std::ios::binary);
  present = static_cast<bool>(in);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Checks that the output for one stream is the next slice of the input and
// returns where the stream after it begins.
std::size_t checkStream(const std::string& input, std::size_t start, std::int32_t length,
                        const char* extension) {
  bool present = false;
  const std::string out = readBack(gDir + "/in" + extension, present);
  require(present);
  const std::size_t wanted = length < 0 ? 0 : static_cast<std::size_t>(length);
  const std::size_t first = std::min(start, input.size());
  const std::size_t taken = std::min(wanted, input.size() - first);
  require(out == input.substr(first, taken));
  std::remove((gDir + "/in" + extension).c_str());
  return first + taken;
}

// True when the scratch directory holds the input alone: no temporary file
// outlived the run.
bool onlyTheInputIsLeft() {
  std::size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(gDir)) {
    require(entry.path().filename() == "in.dpg");
    ++entries;
  }
  return entries == 1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/brenix-fuzz-XXXXXX";
  gDir = mkdtemp(pattern);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string inputPath = gDir + "/in.dpg";
  std::ofstream(inputPath, std::ios::binary | std::ios::trunc) << input;
  const std::string outDir = gDir + "/";
  const RunOutcome outcome = runSplit({inputPath, outDir}, SplitOptions{true, false}, dropMessage);

  const std::string magic = input.substr(0, 4);
  const bool dpg2 = magic == "DPG2";
  const std::size_t headerSize = magic == "DPG0" ? 36 : magic == "DPG1" ? 40 : 48;
  bool present = false;
  const std::string info = readBack(gDir + "/in.fps", present);
  if (magic != "DPG0" && magic != "DPG1" && !dpg2) {
    require(!present && outcome == RunOutcome::kFailed && onlyTheInputIsLeft());
    return 0;
  }
  // An input that ends inside its header or a stream is reported; no other
  // failure can happen here.
  std::uint64_t declared = headerSize;
  for (std::size_t at : {std::size_t{24}, std::size_t{32}, std::size_t{40}}) {
    if (at == 40 && !dpg2) break;
    declared += static_cast<std::uint64_t>(std::max(longAt(input, at), 0));
  }
  require(outcome == (input.size() < declared ? RunOutcome::kFailed : RunOutcome::kSucceeded));
  require(present && info.size() >= 10);
  require(info[0] == (input.size() > 9 ? input[9] : '\0'));
  require(longAt(info, 1) == longAt(input, 12));
  const std::int32_t pixelFormat = magic == "DPG0" ? 0x00030000 : longAt(input, headerSize - 4);
  require(longAt(info, 5) == pixelFormat);
  require(info.substr(9) == std::to_string(static_cast<std::uint32_t>(longAt(input, 4))));
  std::remove((gDir + "/in.fps").c_str());

  std::size_t next = checkStream(input, headerSize, longAt(input, 24), ".mp2");
  next = checkStream(input, next, longAt(input, 32), ".m1v");
  if (dpg2) {
    checkStream(input, next, longAt(input, 40), ".gop");
  } else {
    readBack(gDir + "/in.gop", present);
    require(!present);
  }
  require(onlyTheInputIsLeft());
  return 0;
}
