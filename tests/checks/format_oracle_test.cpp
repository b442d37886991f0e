// The format check against the JVM: thousands of generated (original, translation) pairs, each
// judged by FormatOracle.java through java.util.Formatter itself and by the checker.
#include "checks/java_format.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <vector>

namespace brenvik {
namespace {

// A specifier as pieces, so that a translation can change one piece of it.
struct Spec {
  QString index, flags, width, precision, conversion;
  QString text() const { return "%" + index + flags + width + precision + conversion; }
};

// A text as a list of literal pieces and specifiers.
struct Piece {
  bool isSpec = false;
  QString literal;
  Spec spec;
};
using Pieces = std::vector<Piece>;

class Generator {
public:
  explicit Generator(unsigned seed) : random_(seed) {}

  Pieces original() {
    Pieces pieces;
    const int specs = 1 + below(3);
    for (int i = 0; i < specs; ++i) {
      if (chance(60))
        pieces.push_back(chance(75) ? plainLiteral() : literal());
      pieces.push_back({true, {}, chance(80) ? cleanSpec() : anySpec()});
    }
    if (chance(40))
      pieces.push_back(plainLiteral());
    return pieces;
  }

  // The original with one to three changes of the kinds a translator makes.
  Pieces translation(Pieces pieces) {
    const int changes = chance(15) ? 0 : 1 + below(3);
    for (int c = 0; c < changes; ++c)
      change(pieces);
    return pieces;
  }

  static QString text(const Pieces &pieces) {
    QString out;
    for (const Piece &p : pieces)
      out += p.isSpec ? p.spec.text() : p.literal;
    return out;
  }

private:
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  bool chance(int percent) { return below(100) < percent; }
  template <typename T> const T &pick(const std::vector<T> &from) {
    return from[below(int(from.size()))];
  }

  QString conversion() {
    static const std::vector<QString> kConversions = {
        "s", "S", "d", "x", "X", "o", "c", "C",  "b",  "B",  "h",  "H",  "e",  "E",
        "f", "g", "G", "a", "A", "n", "%", "tY", "tH", "TB", "tQ", "tc", "tk", "Tp"};
    static const std::vector<QString> kOdd = {"D", "i", "q", "u", "tx", "t", "T", "tt", "F", "O"};
    return chance(92) ? pick(kConversions) : pick(kOdd);
  }
  QString index() {
    static const std::vector<QString> kIndexes = {"1$", "2$",  "3$", "1$",         "2$",
                                                  "0$", "01$", "4$", "2147483648$"};
    return chance(30) ? pick(kIndexes) : QString();
  }
  QString flags() {
    static const QString kFlags = "-#+ 0,(<";
    QString out;
    const int n = chance(55) ? 0 : 1 + below(2);
    for (int i = 0; i < n; ++i)
      out += kFlags[below(int(kFlags.size()))];
    return out;
  }
  QString width() {
    static const std::vector<QString> kWidths = {"5", "12", "1", "99999999999"};
    return chance(30) ? pick(kWidths) : QString();
  }
  QString precision() {
    static const std::vector<QString> kPrecisions = {".0", ".1", ".3", ".", ".99999999999"};
    return chance(20) ? pick(kPrecisions) : QString();
  }

  // Specifiers as they appear in mods: mostly plain, sometimes with a position or a width.
  Spec cleanSpec() {
    static const std::vector<QString> kPlain = {"s", "s", "d", "d", "x",  "c",
                                                "f", "b", "e", "S", "tY", "h"};
    Spec spec{chance(25) ? QString::number(1 + below(3)) + "$" : QString(), QString(),
              chance(15) ? "3" : QString(), QString(), pick(kPlain)};
    if (spec.conversion == "f" && chance(50))
      spec.precision = ".2";
    if (spec.conversion == "d" && chance(20))
      spec.flags = ",";
    return spec;
  }
  Spec anySpec() { return {index(), flags(), width(), precision(), conversion()}; }

  Piece literal() {
    static const std::vector<QString> kLiterals = {
        "a", " ", "Level ", "中", "：", "%",  "%中",  "% 完成", "{0}", "$", "1",
        ".", "<", "100%",   "%%", "%n", "\t", "名字", "%1$",    "5",   "x"};
    return {false, pick(kLiterals), {}};
  }

  // Text around the specifiers of a working original.
  Piece plainLiteral() {
    static const std::vector<QString> kLiterals = {"a",  " ",  "Level ", "：",  "%%",
                                                   "%n", "\t", "x",      "{0}", "$"};
    return {false, pick(kLiterals), {}};
  }

  void change(Pieces &pieces) {
    std::vector<size_t> specs;
    for (size_t i = 0; i < pieces.size(); ++i)
      if (pieces[i].isSpec)
        specs.push_back(i);
    const size_t at = specs.empty() ? 0 : specs[below(int(specs.size()))];
    switch (below(10)) {
    case 0: // two specifiers change places
      if (specs.size() >= 2)
        std::swap(pieces[specs.front()], pieces[specs.back()]);
      break;
    case 1: // the same in the other order, through explicit positions
      for (size_t i = 0; i < specs.size(); ++i)
        pieces[specs[i]].spec.index = QString::number(specs.size() - i) + "$";
      std::reverse(specs.begin(), specs.end());
      {
        Pieces reordered = pieces;
        for (size_t i = 0; i < specs.size(); ++i)
          reordered[specs[specs.size() - 1 - i]] = pieces[specs[i]];
        pieces = reordered;
      }
      break;
    case 2:
      if (!specs.empty())
        pieces[at].spec.conversion = conversion();
      break;
    case 3:
      if (!specs.empty())
        pieces[at].spec = anySpec();
      break;
    case 4:
      if (!specs.empty())
        pieces.erase(pieces.begin() + at);
      break;
    case 5:
      if (!specs.empty())
        pieces.insert(pieces.begin() + at, pieces[at]);
      break;
    case 6:
      pieces.insert(pieces.begin() + below(int(pieces.size()) + 1), literal());
      break;
    case 7: // other flags, width or precision
      if (!specs.empty()) {
        pieces[at].spec.flags = flags();
        pieces[at].spec.width = width();
        pieces[at].spec.precision = precision();
      }
      break;
    case 8: // the previous argument again
      pieces.push_back({true, {}, {"", "<", "", "", chance(50) ? "s" : conversion()}});
      break;
    default: // a Chinese character takes a conversion's place
      if (!specs.empty())
        pieces[at] = {false, "%" + pick(std::vector<QString>{"中", "的", " 完"}), {}};
    }
  }

  std::mt19937 random_;
};

QString Escaped(QString text) {
  return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r");
}

// Runs a program to its end; the standard error on failure.
QString RunProgram(const QString &program, const QStringList &arguments, const QString &input = {},
                   const QString &output = {}) {
  QProcess process;
  if (!input.isEmpty())
    process.setStandardInputFile(input);
  if (!output.isEmpty())
    process.setStandardOutputFile(output);
  process.start(program, arguments);
  if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0)
    return program + " failed: " + QString::fromUtf8(process.readAllStandardError()) +
           process.errorString();
  return {};
}

TEST(FormatOracleTest, CheckerAgreesWithTheJvmOnGeneratedPairs) {
  const QString javac = QStringLiteral(BRENVIK_JAVAC), java = QStringLiteral(BRENVIK_JAVA);
  ASSERT_FALSE(javac.isEmpty() || java.isEmpty())
      << "javac and java are needed (openjdk-17-jdk-headless)";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString compiled =
      RunProgram(javac, {"-d", dir.path(), QStringLiteral(BRENVIK_FORMAT_ORACLE_SOURCE)});
  ASSERT_TRUE(compiled.isEmpty()) << compiled.toStdString();

  Generator generator(20261215);
  std::vector<std::pair<QString, QString>> pairs;
  for (int i = 0; i < 8000; ++i) {
    const Pieces original = generator.original();
    pairs.emplace_back(Generator::text(original), Generator::text(generator.translation(original)));
  }
  QFile table(dir.filePath("pairs.txt"));
  ASSERT_TRUE(table.open(QIODevice::WriteOnly));
  for (const auto &[original, translation] : pairs)
    table.write((Escaped(original) + "\t" + Escaped(translation) + "\n").toUtf8());
  table.close();

  const QString judged = RunProgram(java, {"-cp", dir.path(), "FormatOracle"}, table.fileName(),
                                    dir.filePath("verdicts.txt"));
  ASSERT_TRUE(judged.isEmpty()) << judged.toStdString();
  QFile verdicts(dir.filePath("verdicts.txt"));
  ASSERT_TRUE(verdicts.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = verdicts.readAll().split('\n');
  ASSERT_GE(lines.size(), qsizetype(pairs.size()));

  std::map<char, int> seen;
  int disagreements = 0;
  for (size_t i = 0; i < pairs.size(); ++i) {
    const auto &[original, translation] = pairs[i];
    const char jvm = lines[qsizetype(i)].at(0);
    const char ours = !IsJavaFormatString(original)             ? 'N'
                      : BreaksJavaFormat(original, translation) ? 'F'
                                                                : 'O';
    ++seen[jvm];
    if (ours != jvm && ++disagreements <= 25)
      ADD_FAILURE() << "\"" << original.toStdString() << "\" -> \"" << translation.toStdString()
                    << "\": JVM " << jvm << ", checker " << ours;
  }
  EXPECT_EQ(disagreements, 0);
  // The table must hold every verdict in number, or the agreement says little.
  for (char verdict : {'N', 'F', 'O'})
    EXPECT_GT(seen[verdict], int(pairs.size() / 10)) << verdict;
}

} // namespace
} // namespace brenvik
