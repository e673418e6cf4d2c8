// The buffered writer of one output file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/platform.h"

constexpr std::size_t kWriteBufferSize = 4096;

struct OutputFile {
  PlatformOutput output;
  unsigned char buffer[kWriteBufferSize];
  std::size_t buffered;     // bytes waiting in buffer
  bool failed;              // a write failed; later bytes are dropped
  PlatformFailure failure;  // why the first write failed
};

// Starts the output that replaces any file at name in directory (spelt path
// as the user wrote it); nullopt when it cannot be created (also when it
// leads to the open input or to a read-only file), and then platformFailure
// says why.
std::optional<OutputFile> openOutputFile(PlatformDirectory directory, const std::string& name,
                                         const std::string& path);

// Writes the low 8 bits of value.
void writeByte(OutputFile& out, std::uint32_t value);

// Writes value as four bytes, least significant first.
void writeLong(OutputFile& out, std::uint32_t value);

// Writes the bytes of text, no terminator.
void writeText(OutputFile& out, const std::string& text);

// Writes count bytes of data.
void writeBlock(OutputFile& out, const unsigned char* data, std::size_t count);

// Writes out what is buffered, so that the file holds every byte given so far.
void flushOutputFile(OutputFile& out);

// Records that a write to out failed, with platformFailure's reason; later
// bytes are dropped.
void markOutputFailed(OutputFile& out);

// Writes out what is buffered, closes the file and puts it in place at its
// path; false, with out.failure saying why, when any write of this file, the
// close or the replacement failed (the platform then drops the output).
bool closeOutputFile(OutputFile& out);

// Closes an output that did not get all its bytes and drops it: its path
// keeps what it held (on Windows, what was written stays there).
void abandonOutputFile(OutputFile& out);
