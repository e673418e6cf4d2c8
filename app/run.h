// The whole run, one straight pass from the parameters to the last output.
#pragma once

#include <string>
#include <vector>

#include "app/messages.h"

// How a run ended: without a message, without an input path (nothing shown:
// the usage text is the entry point's), or after showing at least one error.
enum class RunOutcome { kSucceeded, kNoInput, kFailed };

// What a program asks of the split beyond what every build does.
struct SplitOptions {
  bool reportShortInput;  // an input that ends inside its header or a stream is an error
  bool allVariants;       // DPG3 and DPG4 are split too, not refused as unknown
};

// Splits the input named by parameters[0] into its output files, in the
// output directory parameters[1] when given, handing every failure to show;
// returns how the run ended. Keeps nothing from one call to the next.
RunOutcome runSplit(const std::vector<std::string>& parameters, const SplitOptions& options,
                    ShowMessage show);
