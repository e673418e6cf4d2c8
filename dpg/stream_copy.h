// Moving the container's streams, in sequence, out of the input.
#pragma once

#include <cstddef>
#include <cstdint>

#include "io/input_reader.h"
#include "io/output_file.h"

// The copy buffer: one fixed block, whatever the size of the input. Large
// enough that a copy through memory costs few system calls.
constexpr std::size_t kCopyChunkSize = std::size_t{256} * 1024;

// Returns a buffer of kCopyChunkSize bytes, or null when the memory cannot be
// had; release it with std::free.
unsigned char* allocateCopyBuffer();

// Moves input past its next length bytes (none when length is negative, fewer
// when the input ends first) and writes them to out when out is given: inside
// the system where it can, otherwise in chunks through buffer.
void copyStream(InputReader& input, unsigned char* buffer, std::int32_t length, OutputFile* out);
