#include "platform/platform.h"

const PathRules kWindowsPathRules{'\\', 260, " \\/"};
const PathRules kPosixPathRules{'/', 0, "/"};
