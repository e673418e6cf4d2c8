// Every error text the user can see, and the record the run reports them in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform.h"

// One thing the run tells the user: a text of the table below and, where the
// system refused a file, that file's path and why.
struct Message {
  std::string text;
  std::string path;    // empty when no path is concerned
  std::string reason;  // why path was refused, in words
};

// How the entry point delivers a message; returns once it has been delivered
// or lost (a message that cannot be delivered is lost, and the run goes on).
using ShowMessage = void (*)(const Message& message);

constexpr const char* kCannotOpenInput = "Cannot open input file!";
constexpr const char* kCannotReadInput = "Cannot read input file!";
constexpr const char* kInvalidOutputDir = "Output directory is invalid!";
constexpr const char* kCannotCreateFps = "Cannot create output FPS file!";
constexpr const char* kCannotWriteFps = "Cannot write output FPS file!";
constexpr const char* kCannotCreateThumbnail = "Cannot create output thumbnail file!";
constexpr const char* kCannotWriteThumbnail = "Cannot write output thumbnail file!";
constexpr const char* kCannotCreateAudio = "Cannot create output audio file!";
constexpr const char* kCannotWriteAudio = "Cannot write output audio file!";
constexpr const char* kCannotCreateVideo = "Cannot create output video file!";
constexpr const char* kCannotWriteVideo = "Cannot write output video file!";
constexpr const char* kCannotCreateGop = "Cannot create output GOP file!";
constexpr const char* kCannotWriteGop = "Cannot write output GOP file!";
constexpr const char* kInputEndsEarly = "Input file ends early!";

// What a part of the file is called where it ends early.
constexpr const char* kHeaderPart = "the header";
constexpr const char* kAudioPart = "the audio stream";
constexpr const char* kVideoPart = "the video stream";
constexpr const char* kGopPart = "the GOP table";

// Returns "Unknown input file format! (" magic ")".
std::string unknownFormatMessage(const std::string& magic);

// Returns "Cannot allocate " size " bytes!".
std::string allocationMessage(std::size_t size);

// Returns part, " has ", present, " of ", declared and " bytes".
std::string shortPartText(const char* part, std::uint64_t present, std::uint64_t declared);

// Returns failure in words: the system's reason, or "is the input file"
// where the program itself refused a name that leads to the input.
std::string reasonText(const PlatformFailure& failure);
