#include "app/messages.h"

#include "platform/platform.h"

std::string unknownFormatMessage(const std::string& magic) {
  return "Unknown input file format! (" + magic + ")";
}

std::string allocationMessage(std::size_t size) {
  return "Cannot allocate " + std::to_string(size) + " bytes!";
}

void showMessage(const std::string& title, const std::string& text) {
  platformShowMessage(title, text);
}
