// Translation problems on the command line.
#include "cli/problems.h"

#include "cli/command_line.h"

#include "langpack/pack_reader.h"
#include "messages/texts.h"

#include <cstdio>

namespace brenvik::cli {

// Puts translation problems into JSON lines and lints a whole pack with them. Lint checks each
// entry, appends a line for those with problems and has AddProblemsMember extend it, which works
// only while that finished line is still the end of the buffer, so before lineDone.
void AddProblemsMember(std::string &out, TranslationProblems problems) {
  if (problems.empty())
    return;
  // The line ends with "}\n": the member goes before the closing brace.
  out.resize(out.size() - 2);
  out += ",\"problems\":[";
  bool first = true;
  // Codes come out in the order of this list, whatever order the problems were found in.
  for (TranslationProblem p : kAllTranslationProblems) {
    if (!problems.has(p))
      continue;
    if (!first)
      out += ',';
    first = false;
    out += '"';
    out += ProblemCode(p);
    out += '"';
  }
  out += "]}\n";
}

namespace {

void PrintNotice(const QString &text) {
  const QByteArray utf8 = text.toUtf8();
  std::fwrite(utf8.constData(), 1, utf8.size(), stderr);
  std::fputc('\n', stderr);
}

} // namespace

// Rows are flushed before the notices, and skipped lines do not change the exit status.
int Lint(Output &out, const char *pack) {
  const LanguagePackContents contents = ReadPackFile(pack, PackUse::Checked);
  const PackEntries &entries = contents.entries;
  qsizetype withProblems = 0;
  QString key, value; // one entry at a time, their room used again
  for (qsizetype e = 0; e < entries.size(); ++e) {
    entries.textsInto(e, key, value);
    const TranslationProblems problems = CheckTranslation(key, value);
    if (problems.empty())
      continue;
    ++withProblems;
    // Fetched only for entries that get printed.
    const QString section = entries.section(e);
    AppendJsonObjectLine(out.buffer(), {{"section", &section}, {"key", &key}, {"value", &value}});
    AddProblemsMember(out.buffer(), problems);
    out.lineDone();
  }
  out.flush();
  if (!contents.skippedLineNumbers.isEmpty())
    PrintNotice(text::PackLinesNotChecked(contents.skippedLineNumbers));
  PrintNotice(text::LintSummary(contents.entries.size(), withProblems));
  return withProblems > 0 ? kProblemsFound : 0;
}

} // namespace brenvik::cli
