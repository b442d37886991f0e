// brenvik-cli: lists, compares, extracts and packs two builds of a mod without a window.
#include "cli/command_line.h"
#include "cli/exchange_commands.h"
#include "cli/json_lines.h"
#include "cli/modpack_commands.h"
#include "cli/pack_commands.h"
#include "cli/problems.h"
#include "compare/comparison_run.h"
#include "extract/extraction_run.h"
#include "extract/scanner.h"
#include "folders/slots.h"
#include "langpack/langpack.h"
#include "messages/texts.h"
#include "modbuild/build.h"
#include "platform/error.h"
#include "platform/process.h"

#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

namespace brenvik::cli {
namespace {

// Runs one command per process and turns its outcome into an exit status. main prepares the
// arguments and Run finds the command, parses its arguments and calls the function for it.
// Commands on two builds first open both through OpenBoth, then compare them, and some go on to
// extract text pairs. Rows go through a shared Output buffer to stdout, while notices go to
// stderr. Failures travel up as exceptions to main, which prints them, and FinishOutput has the
// last word on the status.
constexpr char kGeneralHelp[] =
    "usage: brenvik-cli COMMAND [ARGS]\n"
    "\n"
    "Finds the texts that differ between two builds of a mod (the original and a translated\n"
    "one) and saves them as an INI language pack. Each build is a folder or a .jar file. Output\n"
    "is JSON Lines on stdout; notices and messages go to stderr.\n"
    "\n"
    "commands:\n"
    "  list DIR                         the class files of DIR (folder or jar), in pairing order\n"
    "  diff DIR1 DIR2                   the class files that changed between two builds\n"
    "  scan FILE                        the candidate strings of one class file (or JAR!/ENTRY)\n"
    "  extract DIR1 DIR2                the differing text pairs of the changed classes\n"
    "  pack DIR1 DIR2 OUT.ini [--overwrite]\n"
    "                                   the whole job: write the language pack\n"
    "  check PACK BUILD                 which entries of a pack apply to a build, moved or are "
    "gone\n"
    "  carry PACK BUILD OUT.ini [--overwrite]\n"
    "                                   the pack carried over to a new build\n"
    "  todo PACK BUILD [--all]          the texts of a build that a pack does not cover yet\n"
    "  export PACK OUT [--overwrite]    a pack as ParaTranz JSON, CSV, XLIFF or PO (by OUT's\n"
    "                                   extension) for translation platforms\n"
    "  import IN OUT.ini [--overwrite]  such a file back into a language pack\n"
    "  mods MODS_DIR                    the mods of each jar of a modpack's mods folder\n"
    "  modpack PACKS_DIR MODS_DIR OUT_DIR [--overwrite]\n"
    "                                   every mod's pack carried to a new modpack version\n"
    "  lint PACK                        the entries of a language pack whose translation would\n"
    "                                   crash the game or garble its text\n"
    "\n"
    "'brenvik-cli COMMAND --help' describes one command.\n"
    "exit status: 0 done, 1 failure, 2 usage error, 3 refused (the notice is on stderr),\n"
    "4 problems found (lint)\n";

// Each row gives the name, the number of operands, the flags, the valued options and the help. The
// operand count is what makes the indexing in Run valid, so the two must change together.
constexpr CommandSpec kCommands[] = {
    {"list", 1, "", "",
     "usage: brenvik-cli list DIR\n"
     "Prints the full path of every class file of DIR, at any depth, one JSON string a line,\n"
     "in the order in which two builds are paired: each folder's own files, then its\n"
     "sub-folders depth first, names sorted without regard to letter case. Hidden files and\n"
     "folders (names beginning with \".\") are skipped. DIR may be a .jar file: its class\n"
     "entries are listed as its unpacked folder would be, as JAR!/ENTRY paths.\n"},
    {"diff", 2, "", "",
     "usage: brenvik-cli diff DIR1 DIR2\n"
     "Pairs the class files of the two folders by position and prints one object per pair\n"
     "whose bytes differ: {\"number\",\"class\",\"first\",\"second\"}. The closing count goes\n"
     "to stderr. Either DIR may be a .jar file; its entries show as JAR!/ENTRY.\n"},
    {"scan", 1, "", "",
     "usage: brenvik-cli scan FILE\n"
     "Prints the candidate strings of FILE, one JSON string a line, in file order, duplicates\n"
     "kept. FILE may be an entry of a jar: JAR!/ENTRY.\n"},
    {"extract", 2, "", "",
     "usage: brenvik-cli extract DIR1 DIR2\n"
     "Compares the two builds, then prints one object per differing text pair of the changed\n"
     "classes: {\"number\",\"class\",\"one\",\"two\"}, \"one\" being the text used as the key.\n"
     "A pair whose translation has problems (see 'lint --help') also has \"problems\":[codes].\n"
     "Either DIR may be a .jar file.\n"},
    {"pack", 3, "--overwrite", "",
     "usage: brenvik-cli pack DIR1 DIR2 OUT.ini [--overwrite]\n"
     "Compares, extracts and writes the language pack OUT.ini. An existing OUT.ini is\n"
     "replaced only with --overwrite; the file is replaced in one step, never half written.\n"
     "Either DIR may be a .jar file.\n"},
    {"export", 2, "--overwrite", "", kExportHelp},
    {"import", 2, "--overwrite", "", kImportHelp},
    {"lint", 1, "", "", kLintHelp},
};

// What a build read otherwise than its jar says, on stderr before anything else.
void PrintWarnings(const Build &build) {
  for (const BuildWarning &warning : build.warnings())
    PrintLine(stderr, text::BuildWarningText(warning));
  PrintUnreadable(build.unreadable());
}

// Opens both folders into their slots, as the two open buttons do, and runs the checks that
// come before a comparison. Returns the exit status of a refusal (told on stderr), if any.
std::optional<int> OpenBoth(FolderSlot &first, FolderSlot &second, const char *dir1,
                            const char *dir2) {
  // Cleaned before the second thread starts; std::async gets its own copy of folder2.
  const NativePath folder1 = CleanFolderPath(dir1);
  const NativePath folder2 = CleanFolderPath(dir2);
  // The two builds are listed at once, on two cores.
  std::future<std::shared_ptr<const Build>> opening2 =
      std::async(std::launch::async, Build::Open, folder2);
  // Should this throw, the future's destructor still waits for the other listing to end before the
  // error goes up.
  std::shared_ptr<const Build> build1 = Build::Open(folder1);
  // Rethrows here whatever the second listing threw, so an error of the first build is the one
  // reported when both fail.
  std::shared_ptr<const Build> build2 = opening2.get();
  // Printed only after both listings are done, so the warnings come in the order of the folders
  // and not of the threads.
  PrintWarnings(*build1);
  PrintWarnings(*build2);
  // The braces copy the two pointers, so build1 and build2 are still whole for the moves below.
  // The first build's problem is the one told when both have one.
  for (const std::shared_ptr<const Build> &build : {build1, build2})
    if (const std::optional<int> status = RefuseEmptyBuild(*build))
      return status;
  if (auto refusal = OpenBuildInSlot(first, std::move(build1)))
    return Refuse(text::Refusal(*refusal));
  if (auto refusal = OpenBuildInSlot(second, std::move(build2)))
    return Refuse(text::Refusal(*refusal));
  // Needs both slots filled, so it comes last.
  if (auto refusal = ComparisonRefusal(first, second))
    return Refuse(text::Refusal(*refusal));
  return std::nullopt;
}

int List(Output &out, const char *dir) {
  const std::shared_ptr<const Build> build = Build::Open(CleanFolderPath(dir));
  PrintWarnings(*build);
  if (const std::optional<int> status = RefuseEmptyBuild(*build))
    return *status;
  const FileList &files = build->files();
  for (const NativePath &path : files) {
    // The path's own bytes are written where they are UTF-8, so a script can open the file by what
    // it reads here.
    AppendJsonPath(out.buffer(), path);
    out.buffer() += '\n';
    out.lineDone();
  }
  return kDone;
}

// The row must hold pointers to strings, so the number and the two paths are made into named
// locals that live until the line is appended.
void AppendChangedRow(Output &out, const ChangedClass &row) {
  const QString first = DisplayPath(row.firstPath);
  const QString second = DisplayPath(row.secondPath);
  const QString number = QString::number(row.number);
  AppendJsonObjectLine(
      out.buffer(),
      {{"number", &number}, {"class", &row.classFileName}, {"first", &first}, {"second", &second}});
  out.lineDone();
}

void AppendTextRow(Output &out, const TextPair &row) {
  const QString number = QString::number(row.number);
  AppendJsonObjectLine(out.buffer(), {{"number", &number},
                                      {"class", &row.classFileName},
                                      {"one", &row.original},
                                      {"two", &row.translation}});
  // Follows the closed object line and works on the same buffer, so nothing may be appended or
  // flushed in between. lineDone comes after it for the same reason.
  AddProblemsMember(out.buffer(), CheckTranslation(row.original, row.translation));
  out.lineDone();
}

int Diff(Output &out, const char *dir1, const char *dir2) {
  FolderSlot first, second;
  if (const std::optional<int> status = OpenBoth(first, second, dir1, dir2))
    return *status;
  ComparisonObserver observer;
  // Rows are printed as the comparison reports them, so those before a failure are already in the
  // buffer when it throws.
  observer.rowAdded = [&out](const ChangedClass &row) { AppendChangedRow(out, row); };
  const ComparisonResult result = RunComparison(first.build, second.build, observer);
  // Puts the rows out before the count, which keeps them in order when both streams go to one
  // terminal.
  out.flush();
  PrintLine(stderr, text::ComparisonDone(result.rows.size()));
  return kDone;
}

int Scan(Output &out, const char *path) {
  const std::shared_ptr<const Build> build = Build::OpenFile(NativePath(path));
  PrintWarnings(*build);
  // The true picks the wording for a path that was to name a single file.
  if (const std::optional<int> status = RefuseEmptyBuild(*build, true))
    return *status;
  const std::unique_ptr<ClassFile> file = build->size() > 0 ? build->open(0) : nullptr;
  // The first callback turns one candidate into a JSON line; the second takes finished lines,
  // which may be several at once, into the output buffer.
  WriteClassFileCandidates(
      file.get(),
      [](QByteArrayView cut, std::string &text) {
        AppendJsonUtf8(text, cut);
        text += '\n';
      },
      [&out](std::string_view lines) {
        out.buffer() += lines;
        out.lineDone();
      });
  return kDone;
}

// Compare and extract; on a failure the rows found before it are printed to `partial` (when
// given), then it goes on up.
ExtractionResult CompareAndExtract(Output *partial, const FolderSlot &first,
                                   const FolderSlot &second) {
  const ComparisonResult compared = RunComparison(first.build, second.build);
  TextTable found;
  ExtractionObserver observer;
  // Keeps a copy of each row as it is found, since a throw from RunExtraction leaves no result to
  // take rows from.
  observer.rowAdded = [&found](const TextPair &row) { found.append(row); };
  try {
    // On success `found` is dropped and the caller prints the rows of the result, so no row
    // appears twice.
    return RunExtraction(compared.rows, observer);
  } catch (...) {
    // The rows only reach the buffer here. Output's destructor writes them while the exception
    // unwinds Run, so they appear before main prints the message.
    if (partial)
      for (const TextPair &row : found)
        AppendTextRow(*partial, row);
    // Rethrows the same exception, so main still sees its real type.
    throw;
  }
}

int Extract(Output &out, const char *dir1, const char *dir2) {
  FolderSlot first, second;
  if (const std::optional<int> status = OpenBoth(first, second, dir1, dir2))
    return *status;
  const ExtractionResult result = CompareAndExtract(&out, first, second);
  for (const TextPair &row : result.rows)
    AppendTextRow(out, row);
  out.flush();
  PrintLine(stderr, text::ExtractionDone());
  return kDone;
}

int Pack(const char *dir1, const char *dir2, const char *pack, bool overwrite) {
  FolderSlot first, second;
  if (const std::optional<int> status = OpenBoth(first, second, dir1, dir2))
    return *status;
  // A pack prints no rows, not even those found before a failure.
  const ExtractionResult extracted = CompareAndExtract(nullptr, first, second);
  // Builds may differ in bytes and still give no text pair; then no pack is written and an
  // existing one stays as it is.
  if (extracted.rows.isEmpty())
    return Refuse(text::NothingToSave());
  return SavePack(PackEntriesOf(extracted.rows), pack, overwrite);
}

// Tries the general options first, then the pack commands, the modpack commands and last the table
// above. The first that knows the name ends the run, so a name used twice would reach only the
// earlier one.
int Run(int argc, char **argv) {
  if (argc < 2) {
    std::fputs(kGeneralHelp, stderr);
    return kUsage;
  }
  const std::string_view name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    WriteStdout(kGeneralHelp);
    return kDone;
  }
  if (name == "--version") {
    WriteStdout("brenvik-cli " BRENVIK_VERSION "\n");
    return kDone;
  }
  if (const std::optional<int> status = RunPackCommand(argc, argv))
    return *status;
  if (const std::optional<int> status = RunModpackCommand(argc, argv))
    return *status;
  std::variant<Arguments, int> parsed;
  const CommandSpec *command = ParseCommand(kCommands, argc, argv, &parsed);
  if (!command) {
    std::fprintf(stderr, "brenvik-cli: unknown command '%s'\n\n%s", argv[1], kGeneralHelp);
    return kUsage;
  }
  // The variant holds a status when help was printed or the arguments were wrong; then there is
  // nothing left to run.
  if (const int *status = std::get_if<int>(&parsed))
    return *status;
  const Arguments &arguments = std::get<Arguments>(parsed);
  const std::vector<const char *> &operands = arguments.operands;
  // False for commands that do not list the flag: ParseArguments has already turned it away for
  // them.
  const bool overwrite = arguments.has("--overwrite");

  // Its destructor writes what is still buffered when Run returns. That is before main calls
  // FinishOutput, so a failure of this last write still counts.
  Output out;
  if (name == "list")
    return List(out, operands[0]);
  if (name == "diff")
    return Diff(out, operands[0], operands[1]);
  if (name == "scan")
    return Scan(out, operands[0]);
  if (name == "extract")
    return Extract(out, operands[0], operands[1]);
  if (name == "export")
    return ExportPack(operands[0], operands[1], overwrite);
  if (name == "import") {
    FileStatus in;
    // A path that cannot be looked up takes the file route too, so the attempt to read it reports
    // the error.
    if (StatPath(operands[0], in) != 0 || !in.isFolder())
      return ImportPack(operands[0], operands[1], overwrite);
    if (overwrite)
      return UsageError(*command); // packs in a folder are added to, never replaced
    return ImportModpack(operands[0], operands[1]);
  }
  if (name == "lint")
    return Lint(out, operands[0]);
  // Only "pack" is left, as the other names in the table have returned above. A new row without
  // its own branch would land here and be run as a pack with three operands.
  return Pack(operands[0], operands[1], operands[2], overwrite);
}

} // namespace
} // namespace brenvik::cli

int main(int argc, char **argv) {
  brenvik::PrepareProcess();
  // The arguments as the core names files (on Windows, from the wide command line).
  std::vector<QByteArray> arguments = brenvik::CommandLineArguments(argc, argv);
  // The pointers lead into the byte arrays of `arguments`, which must neither change nor go away
  // while Run uses them. The program's name is not among those arrays, so it is put in front.
  std::vector<char *> argumentPointers{argv[0]};
  for (QByteArray &argument : arguments)
    argumentPointers.push_back(argument.data());
  // Closes the list as argv is closed and is not counted: "list DIR" gives two arguments, four
  // pointers and a count of 3.
  argumentPointers.push_back(nullptr);
  // Stays as it is when Run throws, so each caught error ends with kFailure.
  int status = brenvik::cli::kFailure;
  try {
    status = brenvik::cli::Run(static_cast<int>(arguments.size() + 1), argumentPointers.data());
  } catch (const brenvik::Error &error) {
    std::fflush(stdout);
    brenvik::cli::PrintLine(stderr, error.message());
  } catch (const std::bad_alloc &) {
    std::fflush(stdout);
    brenvik::cli::PrintLine(stderr, brenvik::Error(brenvik::ErrorKind::OutOfMemory).message());
  }
  // Reached after errors too, so a failed write to stdout is told even when the command itself
  // failed.
  return brenvik::cli::FinishOutput(status);
}
