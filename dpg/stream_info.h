// The stream-info file: frame rate, sample rate, pixel format, frame count.
#pragma once

#include <cstdint>
#include <string>

#include "dpg/header.h"
#include "io/output_file.h"

// Returns the frame count as unsigned 32-bit decimal digits.
std::string frameCountText(std::int32_t frameCount);

// Writes the stream-info bytes of header to out.
void writeStreamInfo(OutputFile& out, const DpgHeader& header);
