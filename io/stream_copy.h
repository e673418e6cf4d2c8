// Copying a run of the input's bytes into an output.
#pragma once

#include <cstddef>
#include <cstdint>

#include "io/input_reader.h"
#include "io/output_file.h"
#include "platform/platform.h"

// The copy buffer: one fixed block, whatever the size of the input. Large
// enough that a copy through memory costs few system calls.
constexpr std::size_t kCopyChunkSize = std::size_t{256} * 1024;

// What a run copies with: the buffer and the in-kernel mover.
struct Copier {
  unsigned char* buffer;  // kCopyChunkSize bytes
  KernelMover mover;
};

// Returns a copier; its buffer is null when the memory cannot be had.
Copier makeCopier();

// Frees the buffer and closes the mover.
void releaseCopier(Copier& copier);

// Moves input past its next count bytes (fewer when the input ends first)
// and writes them to out when out is given: first the bytes the reader
// holds, then inside the system where it offers that, with room reserved in
// out, then the rest in chunks through the buffer. Returns how many bytes it
// took from input; a failed read or write is kept in input or out.
std::uint64_t copyBytes(InputReader& input, Copier& copier, std::uint64_t count, OutputFile* out);
