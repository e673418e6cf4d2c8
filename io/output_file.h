// The buffered writer of one output file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/platform.h"

constexpr std::size_t kWriteBufferSize = 4096;

struct OutputFile {
  PlatformFile file;
  unsigned char* buffer;  // kWriteBufferSize bytes, or null: every write goes straight through
  std::size_t buffered;   // bytes waiting in buffer
  bool failed;            // a write failed; later bytes are dropped
};

// Returns a writer over file, which it owns from now on.
OutputFile makeOutputFile(PlatformFile file);

// Replaces any file at path with a new, empty one; nullopt when it cannot be
// created (also when path names the open input or a read-only file).
std::optional<OutputFile> openOutputFile(const std::string& path);

// Writes the low 8 bits of value.
void writeByte(OutputFile& out, std::uint32_t value);

// Writes value as four bytes, least significant first.
void writeLong(OutputFile& out, std::uint32_t value);

// Writes the bytes of text, no terminator.
void writeText(OutputFile& out, const std::string& text);

// Writes count bytes of data.
void writeBlock(OutputFile& out, const unsigned char* data, std::size_t count);

// Writes out what is buffered and closes the file; false when any write of
// this file, or the close itself, failed.
bool closeOutputFile(OutputFile& out);
