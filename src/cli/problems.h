// Translation problems on the command line: the "problems" member of a row, and `lint`.
#pragma once

#include "checks/translation_checks.h"
#include "cli/json_lines.h"

#include <string>

namespace brenvik::cli {

// Adds `"problems":[codes]` to the JSON object line that `out` ends with, when there are any
// problems; otherwise leaves the line as it is, so that readers of older output see no change.
void AddProblemsMember(std::string &out, TranslationProblems problems);

// The exit status of a lint that found problems, so that a release script can stop on it.
inline constexpr int kProblemsFound = 4;

inline constexpr char kLintHelp[] =
    "usage: brenvik-cli lint PACK\n"
    "Checks every translation of the language pack PACK against its original (the key) and\n"
    "prints one object per entry with problems:\n"
    "{\"section\",\"key\",\"value\",\"problems\":[codes]}.\n"
    "The count goes to stderr. Exit status 4 when any entry has problems, 0 when none, 1 for a\n"
    "pack that cannot be read or holds no entries. PACK is read as 'check --help' says.\n"
    "codes:\n"
    "  format         the original is a Java format string (%s, %d, %1$s ...) and the\n"
    "                 translation would throw when formatted, or shows other arguments\n"
    "  messageformat  the original has MessageFormat arguments ({0}, {1,number} ...) and the\n"
    "                 translation has other argument numbers, or quotes one away with '\n"
    "  colour         the § colour and style codes (§0-§9, §a-§f, §k-§o, §r) differ\n"
    "  newline        the number of line breaks differs\n"
    "  blank          the blanks at the start or the end differ\n"
    "  recipe         the number of U+0001 marks (the arguments of a concatenation) differs\n";

// `lint PACK`: prints {"section","key","value","problems":[codes]} for every entry of the pack
// whose translation has problems, and the count on stderr. Returns kProblemsFound when there
// are any, 0 otherwise; a pack that cannot be read throws Error.
int Lint(Output &out, const char *pack);

} // namespace brenvik::cli
