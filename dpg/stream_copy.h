// Copying the container's streams into files of their own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/output_paths.h"
#include "dpg/input_reader.h"

constexpr std::size_t kCopyChunkSize = 4096;

// One stream's output file and the texts shown when it fails.
struct StreamOutput {
  const char* extension;
  const char* createFailureText;
  const char* writeFailureText;
};

extern const StreamOutput kAudioOutput;
extern const StreamOutput kVideoOutput;
extern const StreamOutput kGopOutput;

// Returns a zero-filled buffer of kCopyChunkSize bytes, or null when the
// memory cannot be had; release it with std::free.
unsigned char* allocateCopyBuffer();

// Copies the next length bytes of input (none when length is negative, fewer
// when the input ends) into the stream's output file, in chunks through
// buffer. When the file cannot be created or written, shows the stream's
// text; the input is moved past the stream all the same.
void copyStream(InputReader& input, unsigned char* buffer, const OutputPaths& paths,
                const StreamOutput& stream, std::int32_t length);
