// What the POSIX implementation files share. The run is single-threaded, so
// their state is plain; what the signal handler reads is in posix_output.cpp.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>

#include "platform/platform.h"

// Returns the descriptor of file.
int fdOf(PlatformFile file);

// Records error as why the last call failed; returns false.
bool failWith(int error);

// Records that the last call refused a name that leads to the open input;
// returns false.
bool failAsTheInput();

// Records error as why the output directory refused the last call; returns
// false.
bool failAtDirectory(int error);

// Whether info describes one of the inputs this process holds open.
bool isOpenInput(const struct stat& info);

// Returns the hidden name an output called name is written under: ".", name,
// "." and suffix, with name cut (never inside a UTF-8 sequence) so that the
// whole takes at most nameMax bytes.
std::string temporaryName(const std::string& name, const std::string& suffix, std::size_t nameMax);

// Gives back the room reserved in output past what it holds; a failure
// costs space, never the output.
void releaseUnwritten(PlatformOutput& output);
