// Translation problems on the command line: the "problems" member of a row, and `lint`.
#pragma once

#include "checks/translation_checks.h"
#include "cli/json_lines.h"

#include <string>

namespace brenvik::cli {

// Adds `"problems":[codes]` to the JSON object line that `out` ends with, when there are any
// problems; otherwise leaves the line as it is, so that readers of older output see no change.
void AddProblemsMember(std::string &out, TranslationProblems problems);

} // namespace brenvik::cli
