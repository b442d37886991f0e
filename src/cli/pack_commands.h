// brenvik-cli check, carry and todo: a language pack against a new build.
#pragma once

#include "cli/command_line.h"
#include "langpack/pack_reader.h"
#include "model/rows.h"
#include "packcheck/pack_check.h"

#include <array>
#include <optional>
#include <string>

namespace brenvik::cli {

// Runs the command when argv[1] is check, carry or todo (options, --help and usage errors
// included) and returns its exit status; nothing for any other command. Errors are thrown as
// Error, for the caller's boundary to show.
std::optional<int> RunPackCommand(int argc, char **argv);

// The entries of the pack at `pack` (see ReadPackFile for `use`), its skipped lines told on
// stderr; "-" is no pack. Throws Error for a pack that cannot be read.
QList<PackEntry> ReadPackArgument(const char *pack, PackUse use);

// How many entries apply, moved and are gone, in that order.
std::array<qsizetype, 3> CountStatuses(const QList<EntryCheck> &entries);

// Appends the worklist line of `item`: {"class","text","shared"}, after a "mod" member when
// `mod` is given.
void AppendWorkItemLine(std::string &out, const WorkItem &item, const QString *mod);

} // namespace brenvik::cli
