/*
 * Joins fixed wording with values known only at run time; nothing is escaped here, so that is left
 * to whoever shows the text.
 */
#include "app/messages.h"

std::string unknownFormatMessage(const std::string& magic) {
  return "Unknown input file format! (" + magic + ")";
}

std::string allocationMessage(std::size_t size) {
  return "Cannot allocate " + std::to_string(size) + " bytes!";
}

std::string shortPartText(const char* part, std::uint64_t present, std::uint64_t declared) {
  return std::string(part) + " has " + std::to_string(present) + " of " + std::to_string(declared) +
         " bytes";
}

std::string reasonText(const PlatformFailure& failure) {
  // When isTheInput is set, any stored reason is ignored.
  return failure.isTheInput ? "is the input file" : failure.reason;
}
