// Where a DPG file's streams lie: back to back after its header.
#pragma once

#include <cstdint>
#include <vector>

#include "dpg/header.h"

enum class DpgStream { kAudio, kVideo, kGopTable };

struct StreamSpan {
  DpgStream stream;
  std::uint32_t length;  // the declared size; a negative size declares none
};

// Returns the streams header declares, in the order they follow it: audio,
// video and, for DPG2 to DPG4, the GOP table.
std::vector<StreamSpan> streamLayout(const DpgHeader& header);
