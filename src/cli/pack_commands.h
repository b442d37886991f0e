// brenvik-cli check, carry and todo: a language pack against a new build.
#pragma once

#include <optional>

namespace brenvik::cli {

// Runs the command when argv[1] is check, carry or todo (options, --help and usage errors
// included) and returns its exit status; nothing for any other command. Errors are thrown as
// Error, for the caller's boundary to show.
std::optional<int> RunPackCommand(int argc, char **argv);

} // namespace brenvik::cli
