// Every text the user can see, and the one way they are shown.
#pragma once

#include <cstddef>
#include <string>

#include "app/version.h"

constexpr const char* kErrorTitle = "Error";

constexpr const char* kCannotOpenInput = "Cannot open input file!";
constexpr const char* kCannotReadInput = "Cannot read input file!";
constexpr const char* kInvalidOutputDir = "Output directory is invalid!";
constexpr const char* kCannotCreateFps = "Cannot create output FPS file!";
constexpr const char* kCannotWriteFps = "Cannot write output FPS file!";
constexpr const char* kCannotCreateAudio = "Cannot create output audio file!";
constexpr const char* kCannotWriteAudio = "Cannot write output audio file!";
constexpr const char* kCannotCreateVideo = "Cannot create output video file!";
constexpr const char* kCannotWriteVideo = "Cannot write output video file!";
constexpr const char* kCannotCreateGop = "Cannot create output GOP file!";
constexpr const char* kCannotWriteGop = "Cannot write output GOP file!";

// Returns "Unknown input file format! (" magic ")".
std::string unknownFormatMessage(const std::string& magic);

// Returns "Cannot allocate " size " bytes!".
std::string allocationMessage(std::size_t size);

// Shows usageText under the usage title and returns once it is dismissed.
void showUsage(const std::string& usageText);

// Shows text under the error title and returns once it is dismissed; path
// and reason, when given, name the file the system refused and why.
void showError(const std::string& text, const std::string& path = {},
               const std::string& reason = {});
