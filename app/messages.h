// Every text the user can see.
#pragma once

#include <cstddef>
#include <string>

#include "app/version.h"

constexpr const char* kErrorTitle = "Error";
constexpr const char* kUsageText =
    "Splits a DPG video file into its streams.\n"
    "\n"
    "Usage: brenix <input.dpg> [output directory]\n"
    "\n"
    "Writes base.mp2 (audio), base.m1v (video), base.gop (GOP table, DPG2 "
    "only) and base.fps (stream info), where base is the input file name "
    "without its extension. Without an output directory the files go next to "
    "the input file.";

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

// Shows a modal message with an OK button and returns once it is dismissed.
void showMessage(const std::string& title, const std::string& text);
