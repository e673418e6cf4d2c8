// The whole run, one straight pass from the parameters to the last output.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Returns parameters[index] (0: the first after the program's own path), or
// the empty string when there is none.
std::string programParameter(const std::vector<std::string>& parameters, std::size_t index);

// Splits the input named by parameter 0 into its output files, reporting
// every failure as a message; returns when the run is over.
void runSplit(const std::vector<std::string>& parameters);
