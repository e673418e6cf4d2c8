// The words of an analysis: the --info report, the --check lines and the
// JSON object of one file.
#pragma once

#include <string>

#include "dpg/analysis.h"

// Returns the problem's stable identifier, such as "stream-cut-short".
const char* problemId(DpgProblem problem);

// Returns what finding says, in words.
std::string problemText(const DpgFinding& finding);

// Returns the report --info prints for the file at path.
std::string infoReport(const std::string& path, const DpgAnalysis& analysis);

// Returns the lines --check prints on standard error: "brenix: FILE: ID:
// text" a problem, FILE escaped as a message path is.
std::string checkLines(const std::string& path, const DpgAnalysis& analysis);

// Returns the file's JSON object on one line, with its newline: every key
// present, null where the file does not give it, valid whatever its bytes.
std::string jsonReport(const std::string& path, const DpgAnalysis& analysis);
