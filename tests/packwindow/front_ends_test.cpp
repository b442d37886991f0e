// One table of cases through both front ends: the pack `brenvik-cli carry` writes and the pack
// the pack window saves with no edit are the same bytes, and `check` and the window show the same
// statuses and problems.
#include "pack_window_fixture.h"
#include "support/class_bytes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace brenvik::test {
namespace {

// Each entry as "status codes…", the way `check` prints it and the window shows it.
QString Verdict(const QString &status, QStringList codes) {
  // With no codes the join gives the bare status, "applies"; with the code "format" it gives
  // "applies format", so the expected verdicts need no trailing space.
  return (QStringList{status} + codes).join(u' ');
}

// `check` prints one JSON object a line, in the order of the pack's entries, and the verdicts keep
// that order.
QStringList CliVerdicts(const QByteArray &checkOutput) {
  QStringList verdicts;
  for (const QByteArray &line : checkOutput.split('\n')) {
    // The output ends in a newline, so the split leaves an empty last piece; parsed, it would
    // count as one more entry with a blank status.
    if (line.isEmpty())
      continue;
    const QJsonObject row = QJsonDocument::fromJson(line).object();
    QStringList codes;
    // A row without "problems" yields an empty array here, and so a verdict of the status alone.
    for (const QJsonValue &code : row["problems"].toArray())
      codes.append(code.toString());
    verdicts.append(Verdict(row["status"].toString(), codes));
  }
  return verdicts;
}

// Reads the model's roles, not its cell texts: those are worded in Chinese and could not be
// compared with the words of `check`.
QStringList WindowVerdicts(const EntriesModel &entries) {
  // Indexed by the number StatusRole gives, so 2 reads as "moved"; the words must stay in the
  // order of the status values.
  static const QStringList names = {"unchecked", "applies", "moved", "gone"};
  QStringList verdicts;
  for (int row = 0; row < entries.rowCount(); ++row) {
    const QModelIndex cell = entries.index(row, 0);
    verdicts.append(
        Verdict(names[cell.data(StatusRole).toInt()], cell.data(ProblemCodesRole).toStringList()));
  }
  return verdicts;
}

// A class file at `path` below the case's build folder, holding `strings` as its texts.
struct ClassFixture {
  const char *path;
  QStringList strings;
};

struct FrontEndCase {
  const char *name;
  const char *pack;
  QList<ClassFixture> build;
  QStringList verdicts; // what both front ends show, entry by entry
  QByteArray carried;   // the pack both write; empty: both refuse, there is nothing to write
};

// The verdicts follow the pack's entries, the carried bytes what can be written, so the two differ
// in length. In "empty translations" four entries apply, but the two without a translation are
// left out, while "Bad %s" is written in spite of its format problem. "Fuel" is one moved entry,
// yet is written under both classes that have it. Where two paths differ only in the case of the
// file name, one section holds the entries of both, spelled as in a/Blocks.class.
const QList<FrontEndCase> kCases = {
    {"sections in another letter case",
     "[crystalfurnace.CLASS]\r\nSmelting=熔炼\r\n",
     {{"net/CrystalFurnace.class", {"Smelting"}}},
     {"applies"},
     "[CrystalFurnace.class]\r\nSmelting=熔炼\r\n"},
    {"empty translations",
     "[A.class]\r\nEnable particles=\r\nSmelting progress: %s%%=\r\nBad %s=坏%d\r\nDone=完成\r\n",
     {{"A.class", {"Enable particles", "Smelting progress: %s%%", "Bad %s", "Done"}}},
     {"applies", "applies", "applies format", "applies"},
     "[A.class]\r\nBad %s=坏%d\r\nDone=完成\r\n"},
    {"only untranslated entries",
     "[A.class]\r\nEnable particles=\r\n",
     {{"A.class", {"Enable particles"}}},
     {"applies"},
     ""},
    {"moved entries, to one class and to two",
     "[GuiFurnace.class]\r\nBlast Furnace=高炉\r\nFuel=燃料\r\n",
     {{"a/GuiBlastFurnace.class", {"Blast Furnace", "Fuel"}}, {"b/GuiCoke.class", {"Fuel"}}},
     {"moved", "moved"},
     "[GuiBlastFurnace.class]\r\nBlast "
     "Furnace=高炉\r\nFuel=燃料\r\n[GuiCoke.class]\r\nFuel=燃料\r\n"},
    {"a class file name in two places",
     "[blocks.class]\r\nStone=石头\r\nSand=沙子\r\n",
     {{"a/Blocks.class", {"Stone"}}, {"b/BLOCKS.class", {"Stone", "Sand"}}},
     {"applies", "applies"},
     "[Blocks.class]\r\nStone=石头\r\nSand=沙子\r\n"},
    {"a key the pack cannot hold",
     "[A.class]\r\n[Stone=石头\r\nDirt=泥土\r\n",
     {{"A.class", {"[Stone", "Dirt"}}},
     {"applies", "applies"},
     "[A.class]\r\nDirt=泥土\r\n"},
    {"gone entries",
     "[A.class]\r\nTin Ore=锡矿石\r\nCopper Ore=铜矿石\r\n[Old.class]\r\nLead=铅\r\n",
     {{"A.class", {"Copper Ore"}}},
     {"gone", "applies", "gone"},
     "[A.class]\r\nCopper Ore=铜矿石\r\n"},
};

using FrontEndTest = PackWindowTest;

// One window serves all the cases in turn, so what a case leaves in it has to be reset at the end
// of the loop.
TEST_F(FrontEndTest, CarryAndTheWindowAgreeOnEveryCase) {
  for (qsizetype c = 0; c < kCases.size(); ++c) {
    const FrontEndCase &fixture = kCases[c];
    SCOPED_TRACE(fixture.name);
    // Each case has its own folder, so an output file found there can only come from that case.
    const QString dir = QStringLiteral("case%1/").arg(c);
    tree.write((dir + "pack.ini").toUtf8(), fixture.pack);
    for (const ClassFixture &file : fixture.build)
      tree.write((dir + "build/" + file.path).toUtf8(), ClassBytes(file.strings));
    const QString pack = path((dir + "pack.ini").toUtf8());
    const QString build = path((dir + "build").toUtf8());

    const CliRun check = RunCli({"check", pack, build});
    // Entries that are gone or have a format problem are results, not failures: `check` still
    // exits with 0.
    EXPECT_EQ(check.exitCode, 0) << check.err.toStdString();
    EXPECT_EQ(CliVerdicts(check.out), fixture.verdicts);
    const QString cliOut = path((dir + "cli.ini").toUtf8());
    const CliRun carry = RunCli({"carry", pack, build, cliOut});
    // With nothing to write, as when the only entry is untranslated, `carry` exits with 3.
    EXPECT_EQ(carry.exitCode, fixture.carried.isEmpty() ? 3 : 0) << carry.err.toStdString();

    openPack((dir + "pack.ini").toUtf8());
    openFolder((dir + "build").toUtf8());
    // Stops the whole test, not just this case: the later cases go through the same window.
    ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("\n").toStdString();
    EXPECT_EQ(WindowVerdicts(*window->entries()), fixture.verdicts);
    const QString windowOut = path((dir + "window.ini").toUtf8());
    // Queued before the action runs, since the save takes its path from this list.
    dialogs.saveAnswers.append(windowOut);
    trigger(window->saveAsAction);

    if (fixture.carried.isEmpty()) {
      EXPECT_FALSE(QFileInfo::exists(cliOut));
      EXPECT_FALSE(QFileInfo::exists(windowOut));
    } else {
      // Both files are held against the same literal bytes, line ends and section spelling
      // included, so they also equal each other.
      EXPECT_EQ(ReadFile(ToNativePath(cliOut)), fixture.carried);
      EXPECT_EQ(ReadFile(ToNativePath(windowOut)), fixture.carried);
    }
    // Marks the window's edits as saved, so the next case's pack opens over a clean undo stack
    // even after a refused save.
    window->undoStack()->setClean();
    dialogs.notices.clear();
  }
}

} // namespace
} // namespace brenvik::test
