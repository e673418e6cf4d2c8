// The whole run, one straight pass from the parameters to the last output.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// How a run ended: without a message, after showing the usage text (there
// was no input path), or after showing at least one error.
enum class RunOutcome { kSucceeded, kShowedUsage, kFailed };

// Returns parameters[index] (0: the first after the program's own path), or
// the empty string when there is none.
std::string programParameter(const std::vector<std::string>& parameters, std::size_t index);

// Splits the input named by parameter 0 into its output files, reporting
// every failure as a message (and usageText when there is no input path);
// returns how the run ended.
RunOutcome runSplit(const std::vector<std::string>& parameters, const std::string& usageText);
