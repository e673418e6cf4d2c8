// The stream-info file: frame rate, sample rate, pixel format, frame count.
#pragma once

#include <cstdint>
#include <string>

#include "app/output_paths.h"
#include "dpg/header.h"

// Returns the frame count as unsigned 32-bit decimal digits.
std::string frameCountText(std::int32_t frameCount);

// Writes base.fps; shows a message when it cannot be created or written.
void writeStreamInfo(const DpgHeader& header, const OutputPaths& paths);
