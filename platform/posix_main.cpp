// The POSIX entry point: hands the arguments over and runs the split.
#include "app/run.h"
#include "platform/platform.h"
#include "platform/posix_entry.h"

int main(int argc, char** argv) {
  platformSetParameters(argc, argv);
  runSplit();
  platformExit(0);
}
