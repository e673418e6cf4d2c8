#include "app/messages.h"

#include "platform/platform.h"

std::string unknownFormatMessage(const std::string& magic) {
  return "Unknown input file format! (" + magic + ")";
}

std::string allocationMessage(std::size_t size) {
  return "Cannot allocate " + std::to_string(size) + " bytes!";
}

void showUsage(const std::string& usageText) {
  platformShowMessage(Message{MessageKind::kUsage, kUsageTitle, usageText, {}, {}});
}

void showError(const std::string& text, const std::string& path, const std::string& reason) {
  platformShowMessage(Message{MessageKind::kError, kErrorTitle, text, path, reason});
}
