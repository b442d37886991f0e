// The format and MessageFormat checks against the JVM: thousands of generated (original,
// translation) pairs, each judged by FormatOracle.java through java.util.Formatter or
// java.text.MessageFormat itself, and by the checker.
#include "checks/java_format.h"
#include "checks/message_format.h"
#include "checks/translation_checks.h"
#include "support/java_compiler.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <numeric>
#include <random>
#include <vector>

namespace brenvik {
namespace {

// A specifier as pieces, so that a translation can change one piece of it.
struct GeneratedSpecifier {
  // An empty piece is left out of the specifier. The index brings its own "$" and the precision
  // its own ".", and a date conversion has two letters, such as "tY".
  QString index, flags, width, precision, conversion;
  // The pieces stand in the order java.util.Formatter reads them, so joining is enough: "2$", "",
  // "5", "" and "d" give "%2$5d".
  QString text() const { return "%" + index + flags + width + precision + conversion; }
};

// A text as a list of literal pieces and specifiers.
struct Piece {
  // Says which of the two members counts. A literal may still hold a "%", so `false` doesn't mean
  // that Java sees no specifier there.
  bool isSpecifier = false;
  QString literal;
  GeneratedSpecifier specifier;
};
using Pieces = std::vector<Piece>;

// Makes originals that mostly work and translations that damage them in known ways. One random
// engine serves all draws, so the pairs depend on the seed and on the order of calls: one more
// draw anywhere changes what follows it.
class Generator {
public:
  explicit Generator(unsigned seed) : random_(seed) {}

  Pieces original() {
    Pieces pieces;
    // One to three specifiers, each with a literal before it in 60 of 100 cases.
    const int specs = 1 + below(3);
    for (int i = 0; i < specs; ++i) {
      if (chance(60))
        pieces.push_back(chance(75) ? plainLiteral() : literal());
      // Mostly clean specifiers, because a single bad one spoils the whole original. Too many of
      // those would crowd out the verdicts that need a working original.
      pieces.push_back({true, {}, chance(80) ? cleanSpecifier() : anySpecifier()});
    }
    if (chance(40))
      pieces.push_back(plainLiteral());
    return pieces;
  }

  // The original with one to three changes of the kinds a translator makes.
  Pieces translation(Pieces pieces) {
    // Up to three changes are drawn, but one may do nothing or undo another, so more than 15 in
    // 100 translations can equal their original. `pieces` is a copy; the caller's original stays
    // as it was.
    const int changes = chance(15) ? 0 : 1 + below(3);
    for (int c = 0; c < changes; ++c)
      change(pieces);
    return pieces;
  }

  // Neighbouring pieces may join into something new: a literal "%" followed by a literal "x" reads
  // as the specifier "%x". The checker and the JVM both get the joined text, so they judge the
  // same thing.
  static QString text(const Pieces &pieces) {
    QString out;
    for (const Piece &p : pieces)
      out += p.isSpecifier ? p.specifier.text() : p.literal;
    return out;
  }

private:
  // Gives 0 to n - 1, so n must be at least 1. The standard fixes the engine's numbers but not how
  // the distribution maps them, so another standard library may make other pairs from the same
  // seed.
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  bool chance(int percent) { return below(100) < percent; }
  // `from` must not be empty. The result refers into it, so it must outlive the use. An entry
  // listed twice is drawn twice as often.
  template <typename T> const T &pick(const std::vector<T> &from) {
    return from[below(int(from.size()))];
  }

  QString conversion() {
    static const std::vector<QString> kConversions = {
        "s", "S", "d", "x", "X", "o", "c", "C",  "b",  "B",  "h",  "H",  "e",  "E",
        "f", "g", "G", "a", "A", "n", "%", "tY", "tH", "TB", "tQ", "tc", "tk", "Tp"};
    // Letters that java.util.Formatter doesn't know as conversions, and date conversions whose
    // second letter is missing or unknown.
    static const std::vector<QString> kOdd = {"D", "i", "q", "u", "tx", "t", "T", "tt", "F", "O"};
    return chance(92) ? pick(kConversions) : pick(kOdd);
  }
  QString index() {
    // 2147483648 is one more than a Java int can hold; "0$" and "01$" try a zero and a leading
    // zero.
    static const std::vector<QString> kIndexes = {"1$", "2$",  "3$", "1$",         "2$",
                                                  "0$", "01$", "4$", "2147483648$"};
    return chance(30) ? pick(kIndexes) : QString();
  }
  QString flags() {
    // The flags of java.util.Formatter, and "<", which asks for the previous argument again. They
    // are drawn independently, so doubles such as "--" and clashes such as "-0" come up too.
    static const QString kFlags = "-#+ 0,(<";
    QString out;
    const int n = chance(55) ? 0 : 1 + below(2);
    for (int i = 0; i < n; ++i)
      out += kFlags[below(int(kFlags.size()))];
    return out;
  }
  QString width() {
    // The last width has more digits than fit an int.
    static const std::vector<QString> kWidths = {"5", "12", "1", "99999999999"};
    return chance(30) ? pick(kWidths) : QString();
  }
  QString precision() {
    // A lone "." is a precision without digits, and the last one doesn't fit an int.
    static const std::vector<QString> kPrecisions = {".0", ".1", ".3", ".", ".99999999999"};
    return chance(20) ? pick(kPrecisions) : QString();
  }

  // Specifiers as they appear in mods: mostly plain, sometimes with a position or a width.
  GeneratedSpecifier cleanSpecifier() {
    // "s" and "d" stand twice, so each is drawn in 2 of 12 cases and the others in 1.
    static const std::vector<QString> kPlain = {"s", "s", "d", "d", "x",  "c",
                                                "f", "b", "e", "S", "tY", "h"};
    GeneratedSpecifier specifier{chance(25) ? QString::number(1 + below(3)) + "$" : QString(),
                                 QString(), chance(15) ? "3" : QString(), QString(), pick(kPlain)};
    // A precision goes with "f" alone and a comma with "d" alone, since many other conversions
    // refuse them. That keeps these specifiers valid.
    if (specifier.conversion == "f" && chance(50))
      specifier.precision = ".2";
    if (specifier.conversion == "d" && chance(20))
      specifier.flags = ",";
    return specifier;
  }
  GeneratedSpecifier anySpecifier() {
    // Braces evaluate their items from left to right, so the draws happen in a fixed order. The
    // arguments of a function call would not promise that.
    return {index(), flags(), width(), precision(), conversion()};
  }

  Piece literal() {
    // Several of these hold an unfinished specifier that the next piece may complete: "%1$" before
    // "x" reads as "%1$x".
    static const std::vector<QString> kLiterals = {
        "a", " ", "Level ", "中", "：", "%",  "%中",  "% 完成", "{0}", "$", "1",
        ".", "<", "100%",   "%%", "%n", "\t", "名字", "%1$",    "5",   "x"};
    return {false, pick(kLiterals), {}};
  }

  // Text around the specifiers of a working original.
  Piece plainLiteral() {
    // Here "%" comes only in the complete forms "%%" and "%n", so these texts can't spoil the
    // specifiers beside them.
    static const std::vector<QString> kLiterals = {"a",  " ",  "Level ", "：",  "%%",
                                                   "%n", "\t", "x",      "{0}", "$"};
    return {false, pick(kLiterals), {}};
  }

  void change(Pieces &pieces) {
    // Collected afresh for each change, since an earlier one may have added, removed or moved
    // pieces.
    std::vector<size_t> specs;
    for (size_t i = 0; i < pieces.size(); ++i)
      if (pieces[i].isSpecifier)
        specs.push_back(i);
    // Stays 0 when no specifier is left. The cases that use `at` therefore check `specs` first.
    const size_t at = specs.empty() ? 0 : specs[below(int(specs.size()))];
    switch (below(10)) {
    case 0: // two specifiers change places
      // With three specifiers the outer two change places and the middle one stays.
      if (specs.size() >= 2)
        std::swap(pieces[specs.front()], pieces[specs.back()]);
      break;
    case 1: // the same in the other order, through explicit positions
      for (size_t i = 0; i < specs.size(); ++i)
        pieces[specs[i]].specifier.index = QString::number(specs.size() - i) + "$";
      std::reverse(specs.begin(), specs.end());
      {
        // Written to a copy while `pieces` is read, as moving them in place would overwrite a
        // specifier before it had been moved itself.
        Pieces reordered = pieces;
        for (size_t i = 0; i < specs.size(); ++i)
          reordered[specs[specs.size() - 1 - i]] = pieces[specs[i]];
        pieces = reordered;
      }
      break;
    case 2:
      // Flags, width and precision stay, so "%.2f" may become "%.2d", which Java refuses.
      if (!specs.empty())
        pieces[at].specifier.conversion = conversion();
      break;
    case 3:
      if (!specs.empty())
        pieces[at].specifier = anySpecifier();
      break;
    case 4:
      // Specifiers without a position move up one argument: "%s %d" without its first piece leaves
      // "%d" reading argument 1.
      if (!specs.empty())
        pieces.erase(pieces.begin() + at);
      break;
    case 5:
      // The copy takes an argument of its own and pushes later specifiers without a position one
      // further. Inserting a vector's own element is allowed: insert has to cope with that.
      if (!specs.empty())
        pieces.insert(pieces.begin() + at, pieces[at]);
      break;
    case 6:
      // The + 1 lets the literal go to the very end, and keeps the range valid when no pieces are
      // left.
      pieces.insert(pieces.begin() + below(int(pieces.size()) + 1), literal());
      break;
    case 7: // other flags, width or precision
      if (!specs.empty()) {
        pieces[at].specifier.flags = flags();
        pieces[at].specifier.width = width();
        pieces[at].specifier.precision = precision();
      }
      break;
    case 8: // the previous argument again
      // "<" sits in the flags' place. If earlier changes removed the other specifiers, there is no
      // previous argument for it to repeat.
      pieces.push_back({true, {}, {"", "<", "", "", chance(50) ? "s" : conversion()}});
      break;
    default: // a Chinese character takes a conversion's place
      // The temporary list lives until the whole expression ends, so the picked reference is still
      // valid when its text is appended.
      if (!specs.empty())
        pieces[at] = {false, "%" + pick(std::vector<QString>{"中", "的", " 完"}), {}};
    }
  }

  std::mt19937 random_;
};

QString Escaped(QString text) {
  // Backslashes go first. Done last, they would double the ones just added, and a tab would arrive
  // as a backslash and a "t". Tabs and line breaks must not stay, since they separate the fields
  // and lines of the oracle's table.
  return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r");
}

// Runs a program to its end; the standard error on failure.
QString RunProgram(const QString &program, const QStringList &arguments, const QString &input = {},
                   const QString &output = {}) {
  // An empty result means success, so callers test it with isEmpty().
  QProcess process;
  if (!input.isEmpty())
    process.setStandardInputFile(input);
  if (!output.isEmpty())
    process.setStandardOutputFile(output);
  process.start(program, arguments);
  // Waits up to five minutes. A program that never started fails here too, and errorString() then
  // says why. The exit code means something only after a normal exit, so that is checked first.
  if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0)
    return program + " failed: " + QString::fromUtf8(process.readAllStandardError()) +
           process.errorString();
  return {};
}

using Pairs = std::vector<std::pair<QString, QString>>;

// The oracle, compiled once for all tests.
class OracleTest : public ::testing::Test {
protected:
  void SetUp() override { BRENVIK_SKIP_WITHOUT_JAVAC(); }

  // Runs once, before the first test's SetUp. A failed compilation is kept in `compileError_` for
  // the tests to report.
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir;
    const QString javac = QStringLiteral(BRENVIK_JAVAC);
    if (javac.isEmpty() || QStringLiteral(BRENVIK_JAVA).isEmpty())
      compileError_ = "javac and java are needed (openjdk-17-jdk-headless)";
    else
      compileError_ =
          RunProgram(javac, {"-d", dir_->path(), QStringLiteral(BRENVIK_FORMAT_ORACLE_SOURCE)});
  }
  static void TearDownTestSuite() {
    // Deleting the object also removes the directory with the compiled oracle, the pairs and the
    // verdicts.
    delete dir_;
    dir_ = nullptr;
  }

  // The JVM's letter for each pair, as FormatOracle.java describes them.
  static QList<QByteArray> Judge(const char *mode, const Pairs &pairs) {
    QFile table(dir_->filePath("pairs.txt"));
    // An empty list is shorter than the list of pairs, so the caller's size check reports this
    // failure.
    if (!table.open(QIODevice::WriteOnly))
      return {};
    for (const auto &[original, translation] : pairs)
      table.write((Escaped(original) + "\t" + Escaped(translation) + "\n").toUtf8());
    // Closing flushes the table, which the JVM opens by name as its standard input.
    table.close();
    const QString error =
        RunProgram(QStringLiteral(BRENVIK_JAVA), {"-cp", dir_->path(), "FormatOracle", mode},
                   table.fileName(), dir_->filePath("verdicts.txt"));
    // An EXPECT, since the ASSERT macros return without a value and can't be used in a function
    // that returns one.
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    QFile verdicts(dir_->filePath("verdicts.txt"));
    if (!verdicts.open(QIODevice::ReadOnly))
      return {};
    return verdicts.readAll().split('\n');
  }

  // Compares the checker's letters with the JVM's; every letter must be well represented, or
  // the agreement says little.
  template <typename Ours>
  static void ExpectAgreement(const char *mode, const Pairs &pairs, Ours ours) {
    ASSERT_TRUE(compileError_.isEmpty()) << compileError_.toStdString();
    const QList<QByteArray> lines = Judge(mode, pairs);
    // A final line break leaves an empty item after the last verdict: "N\nF\n" splits into three
    // items for two pairs. More lines than pairs are therefore fine, fewer are not.
    ASSERT_GE(lines.size(), qsizetype(pairs.size()));
    std::map<char, int> seen;
    int disagreements = 0;
    for (size_t i = 0; i < pairs.size(); ++i) {
      const auto &[original, translation] = pairs[i];
      const char jvm = lines[qsizetype(i)].at(0);
      const char checker = ours(original, translation);
      ++seen[jvm];
      // Counting goes on after the 25th disagreement; only the printing stops, so the total below
      // is complete.
      if (checker != jvm && ++disagreements <= 25)
        ADD_FAILURE() << "\"" << original.toStdString() << "\" -> \"" << translation.toStdString()
                      << "\": JVM " << jvm << ", checker " << checker;
    }
    EXPECT_EQ(disagreements, 0);
    // Of 8000 pairs more than 800 must get each letter, of 6000 more than 600. A letter that never
    // came up counts as 0 and fails.
    for (char verdict : {'N', 'F', 'O'})
      EXPECT_GT(seen[verdict], int(pairs.size() / 10)) << verdict;
  }

  // Static, because GoogleTest makes a new fixture object for each test while the compiled oracle
  // is shared.
  static inline QTemporaryDir *dir_ = nullptr;
  static inline QString compileError_;
};

TEST_F(OracleTest, FormatCheckAgreesWithTheJvmOnGeneratedPairs) {
  // A fixed seed, so that a disagreement comes back on the next run.
  Generator generator(20261215);
  Pairs pairs;
  for (int i = 0; i < 8000; ++i) {
    // Kept as pieces, so that the translation starts from this very original and not from another
    // draw.
    const Pieces original = generator.original();
    pairs.emplace_back(Generator::text(original), Generator::text(generator.translation(original)));
  }
  ExpectAgreement("format", pairs, [](const QString &original, const QString &translation) {
    // An original that is no format string gets "N" whatever its translation looks like, so the
    // second check runs on working originals alone.
    return !IsJavaFormatString(original)             ? 'N'
           : BreaksJavaFormat(original, translation) ? 'F'
                                                     : 'O';
  });
}

// MessageFormat patterns from pieces: arguments of every form, quotes, stray braces. Format
// types come with modifiers MessageFormat accepts: the checker does not judge modifiers.
TEST_F(OracleTest, MessageFormatCheckAgreesWithTheJvmOnGeneratedPairs) {
  static const std::vector<QString> kArguments = {"{0}",
                                                  "{1}",
                                                  "{2}",
                                                  "{0}",
                                                  "{1}",
                                                  "{0,number}",
                                                  "{1,number,integer}",
                                                  "{0,date}",
                                                  "{2,time,short}",
                                                  "{0,choice,0#none|1#one}",
                                                  "{0,}",
                                                  "{1, NUMBER }",
                                                  "{+1}",
                                                  "{０}"};
  // An apostrophe opens quoted text in a MessageFormat pattern, so "It's " before "{0}" turns the
  // argument into plain text. One such piece can change what the pieces after it mean.
  static const std::vector<QString> kOther = {
      "'",       "''",           "'{0}'",          "{",    "}",
      "{{0}}",   "{ 0}",         "{-1}",           "{}",   "{a}",
      "{0,foo}", "{2147483648}", "{0,number,'#'}", "{0,{", "'{1}",
      "It's "};
  static const std::vector<QString> kText = {"a", " ", "中文", "：", "x y"};
  std::mt19937 random(20261215);
  const auto below = [&random](size_t n) {
    return size_t(std::uniform_int_distribution<size_t>(0, n - 1)(random));
  };
  const auto piece = [&](int otherPercent) {
    // One roll decides among three lists. With 8 for `otherPercent` they get 8, 52 and 40 of 100;
    // with 30 they get 30, 30 and 40. The text share stays the same as long as the value is at
    // most 60.
    const int roll = int(below(100));
    const auto &from = roll < otherPercent ? kOther : roll < 60 ? kArguments : kText;
    return from[below(from.size())];
  };
  Pairs pairs;
  for (int i = 0; i < 6000; ++i) {
    std::vector<QString> pieces;
    for (size_t n = 1 + below(4); n > 0; --n)
      pieces.push_back(piece(8));
    // Joined before the changes begin, because `pieces` is then edited in place into the
    // translation.
    const QString original =
        pieces.empty() ? QString() : std::accumulate(pieces.begin(), pieces.end(), QString());
    // A fifth of the translations get no change, the others one or two.
    for (size_t c = below(100) < 20 ? 0 : 1 + below(2); c > 0; --c) {
      // May equal the size, which is a valid place to insert but not to erase or replace; those
      // two cases then do nothing.
      const size_t at = below(pieces.size() + 1);
      switch (below(4)) {
      case 0:
        if (at < pieces.size())
          pieces.erase(pieces.begin() + long(at));
        break;
      case 1:
        if (at < pieces.size())
          pieces[at] = piece(30);
        break;
      case 2:
        if (pieces.size() >= 2)
          std::swap(pieces.front(), pieces.back());
        break;
      default:
        pieces.insert(pieces.begin() + long(at), piece(30));
      }
    }
    // A one-piece original whose piece was erased gives an empty translation, which is judged like
    // the others.
    pairs.emplace_back(original, std::accumulate(pieces.begin(), pieces.end(), QString()));
  }
  ExpectAgreement("message", pairs, [](const QString &original, const QString &translation) {
    const MessageArguments want = ReadMessageArguments(original);
    // A pattern that can't be read and one without arguments share "N": in neither is there an
    // argument for the translation to lose.
    if (!want.valid || want.numbers.isEmpty())
      return 'N';
    // CheckTranslation may report other problems for the same pair; the one the JVM judges here is
    // the only one looked at.
    return CheckTranslation(original, translation).has(TranslationProblem::MessageFormat) ? 'F'
                                                                                          : 'O';
  });
}

} // namespace
} // namespace brenvik
