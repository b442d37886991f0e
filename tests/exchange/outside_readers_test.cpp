// Exported files as programs that nobody here wrote read them: Python's csv and json modules,
// the Translate Toolkit's XLIFF and PO readers, xmllint and msgfmt --check.
#include "exchange/exchange.h"
#include "exchange/generated_entries.h"
#include "support/temp_tree.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <gtest/gtest.h>

namespace brenvik {
namespace {

struct ProgramRun {
  int status = -1;
  QByteArray out;
  QByteArray err;
};

ProgramRun Program(const QString &program, const QStringList &arguments) {
  QProcess process;
  process.start(program, arguments);
  ProgramRun run;
  if (!process.waitForFinished(120000))
    return run;
  run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = process.readAllStandardOutput();
  run.err = process.readAllStandardError();
  return run;
}

QList<PackEntry> ReadOutside(const char *format, const NativePath &path) {
  const ProgramRun run = Program(QStringLiteral("/usr/bin/python3"),
                                 {QStringLiteral(BRENVIK_OUTSIDE_READERS),
                                  QString::fromLatin1(format), QString::fromUtf8(path)});
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  QList<PackEntry> entries;
  for (const QJsonValue &row : QJsonDocument::fromJson(run.out).array()) {
    const QJsonArray fields = row.toArray();
    entries.append({fields[0].toString(), fields[1].toString(), fields[2].toString()});
  }
  return entries;
}

struct OutsideCase {
  const char *name;
  const char *file;
  test::Pieces pieces;
};

class OutsideReaders : public testing::TestWithParam<OutsideCase> {};

TEST_P(OutsideReaders, ReadWhatWeWrite) {
  test::TempTree tree;
  const NativePath path = tree.path(GetParam().file);
  for (unsigned seed = 1; seed <= 5; ++seed) {
    std::mt19937 random(seed);
    QList<PackEntry> entries = test::GeneratedEntries(random, 60, GetParam().pieces);
    WriteExchangeFile(path, entries);
    // The grouping by section aside, XLIFF keeps the order; the generator's sections all
    // come early, so sorting both sides by section alone compares like with like.
    QList<PackEntry> read = ReadOutside(GetParam().name, path);
    if (QByteArrayView(GetParam().name) == "xliff") {
      const auto bySection = [](const PackEntry &a, const PackEntry &b) {
        return a.section < b.section;
      };
      std::stable_sort(entries.begin(), entries.end(), bySection);
      std::stable_sort(read.begin(), read.end(), bySection);
    }
    ASSERT_EQ(read.size(), entries.size()) << "seed " << seed;
    for (qsizetype i = 0; i < entries.size(); ++i)
      ASSERT_EQ(read[i], entries[i])
          << "seed " << seed << " entry " << i << ": " << read[i].key.toStdString() << " | "
          << entries[i].key.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Exchange, OutsideReaders,
    testing::Values(OutsideCase{"csv", "p.csv", {}}, OutsideCase{"json", "p.json", {}},
                    // The toolkit shows XLIFF's placeholders as markup, not as the character.
                    OutsideCase{"xliff", "p.xlf", {.lineBreaks = true, .xmlForbidden = false}},
                    OutsideCase{"po", "p.po", {}}),
    [](const auto &info) { return std::string(info.param.name); });

// The checkers' own verdicts, on texts such as a pack holds: no line breaks, where gettext
// would require msgid and msgstr to agree on a final one.
TEST(OutsideCheckers, AcceptWhatWeWrite) {
  test::TempTree tree;
  std::mt19937 random(7);
  const QList<PackEntry> entries = test::GeneratedEntries(random, 200, {.lineBreaks = false});
  const NativePath xliff = tree.path("p.xliff");
  const NativePath po = tree.path("p.po");
  WriteExchangeFile(xliff, entries);
  WriteExchangeFile(po, entries);
  const ProgramRun xmllint =
      Program(QStringLiteral("xmllint"), {"--noout", QString::fromUtf8(xliff)});
  EXPECT_EQ(xmllint.status, 0) << xmllint.err.toStdString();
  EXPECT_EQ(xmllint.err, QByteArray());
  const ProgramRun msgfmt =
      Program(QStringLiteral("msgfmt"), {"--check", "-o", "/dev/null", QString::fromUtf8(po)});
  EXPECT_EQ(msgfmt.status, 0) << msgfmt.err.toStdString();
}

} // namespace
} // namespace brenvik
