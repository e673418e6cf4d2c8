// What the POSIX entry point hands the platform layer before the run.
#pragma once

// Keeps argv[1] onward as the program's parameters.
void platformSetParameters(int argc, char** argv);
