// The pieces that the commands of brenvik-cli share.
#include "cli/command_line.h"

#include "cli/json_lines.h"
#include "langpack/langpack.h"
#include "messages/texts.h"
#include "platform/error.h"

#include <QStringList>
#include <cstring>

namespace brenvik::cli {

namespace {

// True when `list` (names separated by blanks) names `option`.
bool Names(std::string_view list, std::string_view option) {
  // Compares whole words only, so "--over" does not match "--overwrite". An empty list, as a
  // command without options has, gives false at once. With "--overwrite --all" and the option
  // "--all", the first blank is at 11: the first word differs, 12 characters are dropped and
  // "--all" is left for the next pass.
  while (!list.empty()) {
    const size_t blank = list.find(' ');
    // After the last blank, find gives npos and substr then takes all that is left, so the last
    // name is compared too before the loop ends.
    if (list.substr(0, blank) == option)
      return true;
    if (blank == std::string_view::npos)
      break;
    list.remove_prefix(blank + 1);
  }
  return false;
}

} // namespace

bool Arguments::has(std::string_view flag) const {
  for (std::string_view given : flags)
    if (given == flag)
      return true;
  return false;
}

// Goes through to the end instead of returning at the first match, which is what lets a later
// value win. The pointer is one of argv's own strings, so it must not be used after them.
const char *Arguments::value(std::string_view option) const {
  const char *found = nullptr;
  for (const auto &[name, value] : values)
    if (name == option)
      found = value;
  return found;
}

// Written by size, since a string_view does not promise a closing null.
int UsageError(const CommandSpec &command) {
  std::fwrite(command.help.data(), 1, command.help.size(), stderr);
  return kUsage;
}

std::variant<Arguments, int> ParseArguments(const CommandSpec &command, int argc, char **argv) {
  Arguments arguments;
  bool optionsDone = false;
  // argv[0] is the program and argv[1] the command, so the command's own arguments start at 2.
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Answered as soon as it is met, so "pack --help" works although its operands are missing. A
    // bad option that stands before it is still reported first.
    if (!optionsDone && (arg == "--help" || arg == "-h")) {
      WriteStdout(command.help);
      return kDone;
    }
    if (!optionsDone && arg == "--") {
      optionsDone = true;
    } else if (!optionsDone && Names(command.flags, arg)) {
      arguments.flags.push_back(arg);
    } else if (!optionsDone && Names(command.valued, arg)) {
      // Takes the next argument as the value whatever it looks like, even "--help" or "--". The
      // increment also keeps the loop from reading the value again as an operand.
      if (++i == argc)
        return UsageError(command);
      arguments.values.emplace_back(arg, argv[i]);
    } else if (!optionsDone && arg.size() > 1 && arg[0] == '-') {
      // A lone "-" does not come here but counts as an operand. A path that begins with "-" has to
      // follow "--".
      std::fprintf(stderr, "brenvik-cli %s: unknown option '%s'\n", argv[1], argv[i]);
      return kUsage;
    } else {
      arguments.operands.push_back(argv[i]);
    }
  }
  // The count must match exactly: callers index the operands without checking how many there are.
  if (static_cast<int>(arguments.operands.size()) != command.operands)
    return UsageError(command);
  return arguments;
}

void PrintUnreadable(const std::vector<UnreadableFolder> &folders) {
  for (const UnreadableFolder &folder : folders)
    PrintLine(stderr, QStringLiteral("brenvik-cli: cannot read the folder \"%1\" (%2): its class "
                                     "files are left out")
                          .arg(DisplayPath(folder.path), SystemErrorText(folder.error)));
}

// `parsed` is written only when a name matches. A non-null result may still hold an exit status
// there, so the caller has to look at which of the two it got.
const CommandSpec *ParseCommand(std::span<const CommandSpec> commands, int argc, char **argv,
                                std::variant<Arguments, int> *parsed) {
  for (const CommandSpec &command : commands) {
    if (argc >= 2 && command.name == argv[1]) {
      *parsed = ParseArguments(command, argc, argv);
      return &command;
    }
  }
  return nullptr;
}

void PrintLine(std::FILE *stream, const QString &text) {
  // One write, so that lines told from two threads (two mods of a modpack) never mix.
  const QByteArray line = text.toUtf8() + '\n';
  std::fwrite(line.constData(), 1, line.size(), stream);
}

int Refuse(const QString &notice) {
  PrintLine(stderr, notice);
  return kRefused;
}

int FinishOutput(int status) {
  // A failed write outranks the command's own status, so output cut short never ends as kDone.
  if (const int err = StdoutFailure()) {
    PrintLine(stderr, QStringLiteral("Unable to write to standard output\n") +
                          QString::fromLocal8Bit(std::strerror(err)));
    return kFailure;
  }
  return status;
}

std::optional<int> RefuseEmptyBuild(BuildProblem problem, int lookError, const NativePath &path,
                                    bool forFile) {
  const QString shown = DisplayPath(path);
  switch (problem) {
  case BuildProblem::None:
    return std::nullopt;
  case BuildProblem::Missing:
    PrintLine(stderr, OpenError(shown, lookError).message());
    return kFailure;
  case BuildProblem::WrongKind:
    return Refuse(
        forFile ? QStringLiteral("\"%1\" is not a file").arg(shown)
                : QStringLiteral("\"%1\" is neither a folder nor a .jar or .zip file").arg(shown));
  case BuildProblem::NoClassFiles:
    // Two lines: the general notice first, then the one that names the path.
    PrintLine(stderr, text::NoClassFiles());
    return Refuse(QStringLiteral("No class files in \"%1\"").arg(shown));
  }
  return std::nullopt;
}

std::optional<int> RefuseEmptyBuild(const Build &build, bool forFile) {
  return RefuseEmptyBuild(build.problem(), build.lookError(), build.path(), forFile);
}

int RefuseReplacing(const char *path, const QString &status) {
  PrintLine(stderr, text::OverwriteQuestion());
  PrintLine(stderr, QStringLiteral("(pass --overwrite to replace ") +
                        DisplayPath(NativePath(path)) + QStringLiteral(")"));
  // An empty status is skipped so that no blank line is printed; the exit status is the same
  // either way.
  return status.isEmpty() ? kRefused : Refuse(status);
}

// An empty list would give just "lines ", so callers test for that first. Twelve numbers show the
// first ten and then " and 2 more".
QString LineList(const QList<qsizetype> &lines) {
  constexpr qsizetype kShown = 10;
  QStringList shown;
  for (qsizetype i = 0; i < lines.size() && i < kShown; ++i)
    shown.append(QString::number(lines[i]));
  QString list = (lines.size() == 1 ? QStringLiteral("line ") : QStringLiteral("lines ")) +
                 shown.join(QStringLiteral(", "));
  if (lines.size() > kShown)
    list += QStringLiteral(" and %1 more").arg(lines.size() - kShown);
  return list;
}

QString UndecodedNotice(const QString &file, const QList<qsizetype> &lines,
                        const QString &encoding) {
  return QStringLiteral("%1: %2: bytes that are not %3 (read as U+FFFD)")
      .arg(file, LineList(lines), encoding);
}

void RefuseToWriteUndecoded(const QString &file, const QList<qsizetype> &lines,
                            const QString &encoding) {
  if (!lines.isEmpty())
    throw Error(ErrorKind::UndecodedNotWritten, {file, LineList(lines), encoding});
}

LanguagePackContents ReadPackFile(const char *path, PackUse use) {
  LanguagePackContents contents = ReadLanguagePack(NativePath(path));
  const QString name = DisplayPath(NativePath(path));
  const QString encoding = EncodingName(contents.encoding);
  // Comes before the test for entries, so a pack to be carried that has both undecoded lines and
  // no entries is reported for its bytes.
  if (use == PackUse::Carried)
    RefuseToWriteUndecoded(name, contents.undecodedLineNumbers, encoding);
  else if (!contents.undecodedLineNumbers.isEmpty())
    PrintLine(stderr, UndecodedNotice(name, contents.undecodedLineNumbers, encoding));
  if (contents.entries.isEmpty() && use != PackUse::Exported)
    throw Error(ErrorKind::PackHoldsNoEntries, {name});
  return contents;
}

int SavePack(const PackEntries &entries, const char *path, bool overwrite) {
  // The callback stands in for the question a user would be asked: its answer is fixed by
  // --overwrite.
  const SaveResult saved =
      SaveLanguagePack(NativePath(path), entries, [overwrite] { return overwrite; });
  if (saved.outcome == SaveOutcome::Declined)
    return RefuseReplacing(path, text::SaveStatus(saved));
  if (saved.outcome == SaveOutcome::Saved)
    PrintLine(stderr, text::SaveStatus(saved));
  // Told before an Empty outcome is refused, so the reader learns why nothing was left to save.
  if (saved.leftOut > 0)
    PrintLine(stderr, text::LeftOutOfPack(saved.leftOut));
  return saved.outcome == SaveOutcome::Empty ? Refuse(text::SaveStatus(saved)) : kDone;
}

} // namespace brenvik::cli
