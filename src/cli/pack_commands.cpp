// brenvik-cli check, carry and todo: a pack against a new build.
#include "cli/pack_commands.h"

#include "cli/command_line.h"
#include "cli/exchange_commands.h"
#include "cli/json_lines.h"
#include "cli/modpack_commands.h"
#include "cli/problems.h"
#include "exchange/exchange.h"
#include "folders/slots.h"
#include "langpack/langpack.h"
#include "langpack/pack_reader.h"
#include "messages/texts.h"
#include "packcheck/carry.h"
#include "packcheck/pack_check.h"
#include "platform/parallel.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace brenvik::cli {
namespace {

constexpr CommandSpec kPackCommands[] = {
    {"check", 2, "", "",
     "usage: brenvik-cli check PACK BUILD\n"
     "Checks each entry of the language pack PACK against BUILD (a folder or a .jar), one JSON\n"
     "line per entry in pack order: {\"section\",\"key\",\"value\",\"status\",\"classes\"}.\n"
     "  applies  a class file named like the section (letter case aside) has the key among its\n"
     "           candidate strings; \"classes\" lists those class files\n"
     "  moved    none of those has it, but other class files do; \"classes\" lists them\n"
     "  gone     no class file has it; \"classes\" is empty. \"near\" is added when a candidate\n"
     "           of the class files named like the section is like the key: the fewest edits,\n"
     "           at most a third of the longer text (letter case aside), not covered by another\n"
     "           entry of the section: the likely new wording\n"
     "Keys match candidates letter case aside. Class files show as 'list' prints them, in\n"
     "listing order. An entry whose translation has problems (see 'lint --help') also has\n"
     "\"problems\":[codes]. A count per status goes to stderr.\n"
     "PACK is read as UTF-8, or as UTF-16 after its byte-order mark, or as GB18030 where the\n"
     "whole file reads as GB18030 far better than as UTF-8; lines end at CR LF, LF or CR.\n"
     "Lines holding bytes the encoding cannot decode are named on stderr (carry refuses such a\n"
     "pack); lines without \"=\" and entries above the first section are skipped and counted.\n"
     "exit status: 0 done, 1 a pack or build that cannot be read or a pack without entries,\n"
     "2 usage error, 3 a build without class files\n"},
    {"carry", 3, "--overwrite", "",
     "usage: brenvik-cli carry PACK BUILD OUT.ini [--overwrite]\n"
     "Writes the pack for BUILD: every entry of PACK that applies (see 'check --help'), under\n"
     "the name of its class file in BUILD; every moved entry under the name of each class file\n"
     "that has it, in listing order; gone entries and entries with an empty translation (which\n"
     "would blank the text in the game) are left out, the latter counted on stderr. The pack\n"
     "is written as 'pack'\n"
     "writes one: sections and keys merged letter case aside, rows that a pack cannot hold left\n"
     "out and counted, an existing OUT.ini replaced only with --overwrite, in one step.\n"
     "exit status: 0 written, 1 failure (also a PACK without entries, or with lines holding\n"
     "bytes its encoding cannot decode: they are named), 2 usage error, 3 refused (nothing to\n"
     "write, an existing OUT.ini without --overwrite, a build without class files)\n"},
    {"todo", 2, "--all --overwrite --modpack", "--output --format",
     "usage: brenvik-cli todo PACK BUILD [--all] [--output OUT [--overwrite]]\n"
     "       brenvik-cli todo --modpack PACKS_DIR MODS_DIR [--all]\n"
     "                        [--output DIR [--format FORMAT] [--overwrite]]\n"
     "The worklist: one JSON line {\"class\",\"text\",\"shared\"} per string literal of each "
     "class\n"
     "file of BUILD that the scanner also yields as a candidate (so a pack can carry it) and\n"
     "that is not a key of a section named like its class file (letter case aside); in listing\n"
     "order, then file order, each text once per class file. \"class\" is the class file's name,\n"
     "the section a pack puts it under. \"shared\" is true when the literal is also a name in its\n"
     "class (of a class, member, descriptor, attribute or annotation value): a replacement at\n"
     "runtime changes both. PACK may be '-': no pack, the worklist of a new translation.\n"
     "By default only texts a player is likely to read are listed: texts with a letter, and of\n"
     "the one-word texts only capitalised words such as \"Stone\" or \"Left-click\"; identifiers,\n"
     "enum constants, resource paths and locations, translation keys, class and package names,\n"
     "numbers and bare placeholders are left out. --all lists every literal.\n"
     "--output OUT writes the worklist to OUT instead, as a template to fill in for a\n"
     "translation platform: ParaTranz JSON, CSV, XLIFF or PO by OUT's extension, translations\n"
     "empty; an existing OUT is replaced only with --overwrite. 'brenvik-cli import' reads the\n"
     "filled-in file back into a pack.\n"
     "With --modpack, the worklist of every mod of a modpack (see 'modpack --help'), each\n"
     "mod's pack against its jar (PACKS_DIR '-': no packs yet), in jar order, each line with\n"
     "the \"mod\" id first; --output DIR writes a file per mod instead,\n"
     "DIR/<mod id>/<mod id>.json (mods without texts get none); --format csv, xlf (XLIFF) or\n"
     "po writes that format instead of ParaTranz JSON (json), with its extension. 'import DIR\n"
     "PACKS_DIR' adds the translations to the mods' packs.\n"
     "exit status: 0 done, 1 a pack or build that cannot be read, 2 usage error, 3 refused (a\n"
     "build without class files; with --output: nothing to write, an existing OUT without\n"
     "--overwrite)\n"},
};

// Gone leaves the switch for the last return, so there is a name on every path. With no default
// label a compiler can warn about a status added later; until it gets a case here it would print
// as "gone".
const char *StatusName(EntryStatus status) {
  switch (status) {
  case EntryStatus::Applies:
    return "applies";
  case EntryStatus::Moved:
    return "moved";
  case EntryStatus::Gone:
    break;
  }
  return "gone";
}

// Relies on the order of CountStatuses: counts of 5, 2 and 1 read "5 apply, 2 moved, 1 gone".
QString StatusCounts(const CheckedEntries &entries) {
  const std::array<qsizetype, 3> counts = CountStatuses(entries);
  return QStringLiteral("%1 apply, %2 moved, %3 gone")
      .arg(QString::number(counts[0]), QString::number(counts[1]), QString::number(counts[2]));
}

// Appends to what `out` already holds, so many lines can gather in one buffer. Texts and paths go
// through the JSON helpers, which quote them; the status name is a fixed word and is quoted by
// hand.
void AppendCheckLine(std::string &out, const EntryCheck &check) {
  out += "{\"section\":";
  AppendJsonString(out, check.entry.section);
  out += ",\"key\":";
  AppendJsonString(out, check.entry.key);
  out += ",\"value\":";
  AppendJsonString(out, check.entry.value);
  out += ",\"status\":\"";
  out += StatusName(check.status);
  out += "\",\"classes\":[";
  for (qsizetype i = 0; i < check.classes.size(); ++i) {
    if (i > 0)
      out += ',';
    AppendJsonPath(out, check.classes[i]);
  }
  out += ']';
  // Without a near text the member is left out altogether, not written empty, so a reader has to
  // test for its presence.
  if (check.hasNear) {
    out += ",\"near\":";
    AppendJsonString(out, check.near);
  }
  out += "}\n";
  // Has to come after the line is closed: AddProblemsMember cuts the final brace and newline off
  // and puts them back behind its own member.
  AddProblemsMember(out, check.problems);
}

// Reads the pack and runs the check; nothing when the build has no class files (the notice is
// printed).
std::optional<PackCheckResult> CheckOrRefuse(const char *pack, const char *build,
                                             const PackCheckOptions &options, PackUse use) {
  // The pack is handed over as a function to call, not as entries, so ReadAndCheckPack decides
  // when it is read. An Error thrown by that reading is not caught here.
  PackCheckResult result = ReadAndCheckPack([pack, use] { return ReadPackArgument(pack, use); },
                                            CleanFolderPath(build), options);
  // Told first, as every command that reads a build tells them.
  for (const BuildWarning &warning : result.buildWarnings)
    PrintLine(stderr, text::BuildWarningText(warning));
  // Comes before the test for an empty build, so the unreadable parts are named even when the
  // command then refuses.
  PrintUnreadable(result.unreadable);
  if (result.classFiles == 0) {
    // Missing builds fail earlier, as an error: what is left is a refusal.
    RefuseEmptyBuild(result.buildProblem, 0, CleanFolderPath(build));
    return std::nullopt;
  }
  return result;
}

int Check(const char *pack, const char *build) {
  const std::optional<PackCheckResult> result = CheckOrRefuse(pack, build, {}, PackUse::Checked);
  if (!result)
    return kRefused;
  Output out;
  for (const EntryCheck &check : result->entries) {
    // The whole line, its problems included, is in the buffer before lineDone is told of it; a
    // line handed on earlier could no longer be extended.
    AppendCheckLine(out.buffer(), check);
    out.lineDone();
  }
  // What is still buffered goes out before the count is printed, so on a terminal the count
  // follows the last row.
  out.flush();
  PrintLine(stderr, StatusCounts(result->entries));
  return kDone;
}

// The checks before saving run in a fixed order: no class files, then a partly unreadable build,
// then nothing to write. OUT.ini is not touched until all of them have passed, and the counts are
// printed even when no pack is written.
int Carry(const char *pack, const char *build, const char *outPath, bool overwrite) {
  PackCheckOptions options;
  options.problems = false; // a carried pack is written as it stands: no word on its texts
  // A near text is only a suggested wording for a gone entry, and gone entries are not carried.
  options.nearTexts = false;
  const std::optional<PackCheckResult> result =
      CheckOrRefuse(pack, build, options, PackUse::Carried);
  if (!result)
    return kRefused;
  const CarriedPack carried = CarryPack(result->entries);
  PrintLine(stderr, StatusCounts(result->entries));
  if (carried.untranslated > 0)
    PrintLine(stderr, QStringLiteral("%1 untranslated entries left out").arg(carried.untranslated));
  if (!result->unreadable.empty()) {
    // Their entries would be dropped as gone: no pack rather than a pack that lost them.
    PrintLine(stderr, QStringLiteral("brenvik-cli: no pack written: part of the build could not "
                                     "be read"));
    return kFailure;
  }
  // Tested after the unreadable parts, so an empty result from a partly read build ends as a
  // failure and not as a refusal. A pack whose entries are all gone or untranslated ends here.
  if (carried.entries.isEmpty())
    return Refuse(text::NothingToSave());
  return SavePack(carried.entries, outPath, overwrite);
}

// The worklist as a template for a translation platform: each text an entry of its class file's
// section with an empty translation.
int WriteWorklist(const PackCheckResult &result, const char *output, bool overwrite) {
  const NativePath outPath(output);
  // Tested before anything is saved, so an existing file is not replaced by an empty template,
  // even with --overwrite.
  if (result.worklist.isEmpty())
    return Refuse(text::NothingToSave());
  QList<PackEntry> entries;
  entries.reserve(result.worklist.size());
  // The text becomes the entry's key and the class file's name its section, so a text found in two
  // class files stays two entries. The shared flag has no place in an entry and is dropped.
  for (const WorkItem &item : result.worklist)
    entries.append({item.section, item.text, QString()});
  // A false result is answered as a refusal to replace an existing file; the status is then the
  // one RefuseReplacing returns.
  if (!SaveExchangeFile(outPath, entries, overwrite))
    return RefuseReplacing(output, QString());
  PrintLine(stderr, text::Exported(entries.size(), entries.size()));
  return kDone;
}

// Writes the JSON lines of a worklist to standard output, made a few hundred items at a time on
// every core and written as they come, in order: a build's worklist holds tens of thousands of
// texts, and one string of all their lines cost more in fresh memory than making them.
void WriteWorkItemLines(const QList<WorkItem> &items) {
  constexpr std::size_t kItemsAStep = 512;
  const auto count = static_cast<std::size_t>(items.size());
  // The number of steps is rounded up: 1000 items give (1000 + 511) / 512 = 2 steps, the first
  // taking items 0 to 511 and the second 512 to 999, cut short by the min. No items give 511 / 512
  // = 0 steps and no output.
  ForEachInOrder<std::string>(
      (count + kItemsAStep - 1) / kItemsAStep,
      [&](std::size_t step) {
        // Each step fills a string of its own and only reads the items, so the steps need no lock
        // between them.
        std::string part;
        for (std::size_t i = step * kItemsAStep; i < std::min(count, (step + 1) * kItemsAStep); ++i)
          AppendWorkItemLine(part, items[static_cast<qsizetype>(i)], nullptr);
        return part;
      },
      [](std::size_t, std::string &part) { WriteStdout(part); });
}

// Checks the output name, reads the build, then either writes the template or prints the lines. A
// null `output` means standard output, and `overwrite` matters only for a file.
int Todo(const char *pack, const char *build, bool all, const char *output, bool overwrite) {
  if (output)
    RequireExchangeFormat(NativePath(output)); // a mistyped name fails before the build is read
  PackCheckOptions options;
  // Only the worklist is used below, so the result for each pack entry is not asked for.
  options.entries = false;
  options.worklist = true;
  options.allLiterals = all;
  const std::optional<PackCheckResult> result =
      CheckOrRefuse(pack, build, options, PackUse::Checked);
  if (!result)
    return kRefused;
  // These files do not stop the command: they are named on stderr and the worklist of the others
  // still follows.
  for (const NativePath &path : result->notClassFiles)
    PrintLine(stderr, DisplayPath(path) + QStringLiteral(": not a class file"));
  if (output)
    return WriteWorklist(*result, output, overwrite);
  // Written once the whole build is read: a build that fails to read half way prints none.
  WriteWorkItemLines(result->worklist);
  PrintLine(stderr, QStringLiteral("%1 texts to translate").arg(result->worklist.size()));
  return kDone;
}

} // namespace

// Serves as the reader that CheckOrRefuse passes on, so its notices appear once for each reading
// of the pack. Skipped lines are told but do not fail the command.
PackEntries ReadPackArgument(const char *pack, PackUse use) {
  // Compared as a string_view because == on two char pointers would compare addresses. The dash
  // gives no entries and opens no file, so no text counts as already translated.
  if (std::string_view(pack) == "-")
    return {};
  const LanguagePackContents contents = ReadPackFile(pack, use);
  if (contents.skippedLines > 0)
    PrintLine(stderr,
              QStringLiteral("%1: %2 lines without \"=\" skipped")
                  .arg(DisplayPath(NativePath(pack)), QString::number(contents.skippedLines)));
  if (contents.linesBeforeFirstSection > 0)
    PrintLine(stderr, QStringLiteral("%1: %2 entries above the first section skipped")
                          .arg(DisplayPath(NativePath(pack)),
                               QString::number(contents.linesBeforeFirstSection)));
  return contents.entries;
}

// Uses the status value itself as the index, so Applies, Moved and Gone must stay 0, 1 and 2. A
// fourth status would write past the array unless it grows too, and StatusCounts and StatusName
// with it.
std::array<qsizetype, 3> CountStatuses(const CheckedEntries &entries) {
  // The braces set all three counts to zero, which is also the answer for a pack without entries.
  std::array<qsizetype, 3> counts{};
  for (qsizetype e = 0; e < entries.size(); ++e)
    ++counts[static_cast<size_t>(entries.status(e))];
  return counts;
}

void AppendWorkItemLine(std::string &out, const WorkItem &item, const QString *mod) {
  out += '{';
  if (mod) {
    out += "\"mod\":";
    AppendJsonString(out, *mod);
    out += ',';
  }
  out += "\"class\":";
  AppendJsonString(out, item.section);
  out += ",\"text\":";
  AppendJsonString(out, item.text);
  out += item.shared ? ",\"shared\":true}\n" : ",\"shared\":false}\n";
}

std::optional<int> RunPackCommand(int argc, char **argv) {
  // Holds either the parsed arguments or an exit status already settled, as after --help or a
  // usage error, which is returned unchanged.
  std::variant<Arguments, int> parsed;
  const CommandSpec *command = ParseCommand(kPackCommands, argc, argv, &parsed);
  if (!command)
    return std::nullopt;
  if (const int *status = std::get_if<int>(&parsed))
    return *status;
  const Arguments &arguments = std::get<Arguments>(parsed);
  // The operands are indexed below without a look at their number, so the count in each table row
  // must cover the highest index its command uses.
  const std::vector<const char *> &operands = arguments.operands;
  if (command->name == "check")
    return Check(operands[0], operands[1]);
  if (command->name == "carry")
    return Carry(operands[0], operands[1], operands[2], arguments.has("--overwrite"));
  const char *output = arguments.value("--output");
  if (arguments.has("--overwrite") && !output)
    return UsageError(*command); // --overwrite concerns the template that --output writes
  // One file's format is its name's extension; a folder of files has its format named.
  const char *format = arguments.value("--format");
  // So --format csv with --output but without --modpack is a usage error, even if the file name
  // ends in .csv.
  if (format && (!output || !arguments.has("--modpack")))
    return UsageError(*command);
  const std::optional<ExchangeFormat> named =
      format ? ExchangeFormatNamed(QString::fromUtf8(format)) : ExchangeFormat::ParaTranzJson;
  // Can be empty only when --format was given, as the default always has a value; `format` is
  // therefore not null in the message.
  if (!named) {
    PrintLine(stderr, QStringLiteral("brenvik-cli todo: unknown format '%1': use json, csv, xlf "
                                     "or po")
                          .arg(QString::fromUtf8(format)));
    return kUsage;
  }
  // The same two operands now name folders, of packs and of mods. `output` may be null here too,
  // and the format then has nothing to apply to.
  if (arguments.has("--modpack"))
    return TodoModpack(operands[0], operands[1], arguments.has("--all"), output, *named,
                       arguments.has("--overwrite"));
  return Todo(operands[0], operands[1], arguments.has("--all"), output,
              arguments.has("--overwrite"));
}

} // namespace brenvik::cli
