// The POSIX entry point: the arguments after the program's own path are the
// parameters.
#include <string>
#include <vector>

#include "app/run.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  const std::vector<std::string> parameters(argv + (argc > 0 ? 1 : 0), argv + argc);
  runSplit(parameters);
  platformExit(0);
}
