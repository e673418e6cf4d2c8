// The message box, a service of Windows alone.
#pragma once

#include <string>

// Shows text in a modal box titled title, with an OK button and no icon,
// owned by the foreground window when that window is this process's; returns
// once the user has dismissed it.
void platformShowBox(const std::string& title, const std::string& text);
