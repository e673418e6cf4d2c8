// Moving bytes of the input straight into an output.
#pragma once

#include <cstdint>

#include "io/input_reader.h"
#include "io/output_file.h"

// Moves up to count bytes of input to out: first the bytes the reader holds,
// then the rest inside the system where it offers that, with room reserved
// for them in out. Returns how many it took from input; fewer than count when
// the system offers no such move (the caller copies the rest through memory),
// at the end of the input, or after a failed read or write, which input and
// out then keep as their own.
std::uint64_t transferBytes(InputReader& input, OutputFile& out, std::uint64_t count);
