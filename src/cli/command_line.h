// What the commands of brenvik-cli share: exit statuses, messages on stderr, the pack's save.
#pragma once

#include "langpack/pack_reader.h"
#include "modbuild/build.h"
#include "model/rows.h"

#include <QString>
#include <cstdio>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

namespace brenvik::cli {

enum Exit { kDone = 0, kFailure = 1, kUsage = 2, kRefused = 3 };

// What a command takes and the help it prints.
struct CommandSpec {
  std::string_view name;
  int operands;
  std::string_view flags;  // options without a value, separated by blanks ("--overwrite --all")
  std::string_view valued; // options followed by a value ("--output")
  std::string_view help;
};

// A command's arguments as given.
struct Arguments {
  std::vector<const char *> operands;
  std::vector<std::string_view> flags;                           // in the order given
  std::vector<std::pair<std::string_view, const char *>> values; // option, value
  bool has(std::string_view flag) const;
  // The value of `option` (the last one given), or null.
  const char *value(std::string_view option) const;
};

// The arguments argv[2..] of `command`, or the exit status that ends the run: --help or -h
// prints the help on stdout (kDone); an unknown option, an option without its value or the
// wrong number of operands is a usage error (kUsage), with the help or a line on stderr.
// "--" ends the options.
std::variant<Arguments, int> ParseArguments(const CommandSpec &command, int argc, char **argv);

// The command of `commands` that argv[1] names, its arguments parsed into `parsed` (see
// ParseArguments); null when argv[1] names none of them.
const CommandSpec *ParseCommand(std::span<const CommandSpec> commands, int argc, char **argv,
                                std::variant<Arguments, int> *parsed);

// Prints the command's help on stderr; returns kUsage.
int UsageError(const CommandSpec &command);

// Writes `text` and a line break to `stream`, as UTF-8.
void PrintLine(std::FILE *stream, const QString &text);

// One line on stderr for each folder of a build that could not be read, with the system's reason.
void PrintUnreadable(const std::vector<UnreadableFolder> &folders);

// The exit status of a command that ended with `status`: kFailure, with the system's reason on
// stderr, when anything meant for stdout could not be written (a full disk, a closed pipe).
int FinishOutput(int status);

// For a build that lists no class files, tells on stderr what is wrong with `path` and returns
// the exit status: kFailure when nothing can be reached there, else kRefused. `forFile`: the
// path was to name one file (scan), not a build. Nothing for a build with class files.
std::optional<int> RefuseEmptyBuild(BuildProblem problem, int lookError, const NativePath &path,
                                    bool forFile = false);
std::optional<int> RefuseEmptyBuild(const Build &build, bool forFile = false);

// Prints the notice on stderr; returns kRefused.
int Refuse(const QString &notice);

// The "(pass --overwrite to replace PATH)" hint, after the overwrite question, for a refused
// replacement; returns kRefused.
int RefuseReplacing(const char *path, const QString &status);

// Saves `entries` as the language pack at `path` (an existing file only with `overwrite`),
// reporting on stderr as `pack` does: the status, and the entries left out. When every entry is
// left out, nothing is written and the save is refused.
int SavePack(const QList<PackEntry> &entries, const char *path, bool overwrite);

// What a command does with the pack it reads.
enum class PackUse {
  Exported, // export: an empty pack is refused by the caller, as any empty export is
  Checked,  // check, lint, todo: a pack without entries fails, as checking it would prove nothing
  Carried,  // carry: writes a pack from it, so a pack not decoded cleanly fails too
};

// The pack at `path` as a command reads it. Lines whose bytes the pack's encoding could not
// decode are named on stderr, and for PackUse::Carried thrown as an Error instead, since the
// pack written would keep U+FFFD for the translator's text; an empty pack throws for
// PackUse::Checked and Carried. A file that cannot be read throws as ReadLanguagePack does.
LanguagePackContents ReadPackFile(const char *path, PackUse use);

// "FILE: lines 3, 17: bytes that are not UTF-8 (read as U+FFFD)": the places of a file that its
// encoding could not decode.
QString UndecodedNotice(const QString &file, const QList<qsizetype> &lines,
                        const QString &encoding);

// Throws an Error naming the lines (UndecodedNotice) when there are any: a pack written from
// such a file would keep U+FFFD for the translator's text, so a command does not write it.
void RefuseToWriteUndecoded(const QString &file, const QList<qsizetype> &lines,
                            const QString &encoding);

// "lines 3, 17 and 2 more": the numbers of some lines of a file, at most ten of them shown.
QString LineList(const QList<qsizetype> &lines);

} // namespace brenvik::cli
