#include "platform/platform.h"

const PathRules kWindowsPathRules{'\\', 260, " \\/", 0, ""};
// 4095: Linux's PATH_MAX less the terminating zero.
const PathRules kPosixPathRules{'/', 0, "/", 4095, "."};
