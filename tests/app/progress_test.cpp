// Progress as the user sees it: the bar and the status follow each pair and class as it begins.
#include "messages/texts.h"
#include "run_gate.h"
#include "window_fixture.h"

#include <QProgressBar>
#include <QSet>

namespace brenvik::test {
namespace {

// More pairs than the comparison hands to one thread at once, so that a report made only
// after a whole batch would come too late.
constexpr int kPairs = 40;

QString ClassName(int i) { return QStringLiteral("C%1.class").arg(i, 2, 10, QLatin1Char('0')); }

// Every step is held once as it begins; the test looks at the window, then lets it go on.
class ProgressTest : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    for (int i = 0; i < kPairs; ++i) {
      const NativePath name = ClassName(i).toUtf8();
      tree.write("en/" + name, ClassBytes({"Text " + QString::number(i)}));
      tree.write("zh/" + name, ClassBytes({"文本 " + QString::number(i)}));
    }
    open(1, "en");
    open(2, "zh");
    form->runs().setRunners(gate.runners());
  }
  void TearDown() override {
    gate.open();
    WindowTest::TearDown();
  }

  // Lets the run go step by step; `expected` gives the status of step i, and the bar must show
  // the number of steps begun when `countsOnBar`.
  void followEveryStep(int steps, const std::function<QString(qsizetype)> &expected,
                       bool countsOnBar) {
    QSet<qsizetype> seen;
    for (int begun = 1; begun <= steps; ++begun) {
      ASSERT_TRUE(QTest::qWaitFor([this] { return gate.held().has_value(); }, 10000))
          << "no step began after " << begun - 1;
      const qsizetype step = *gate.held();
      EXPECT_FALSE(seen.contains(step)) << step;
      seen.insert(step);
      const QString status = expected(step);
      EXPECT_TRUE(QTest::qWaitFor(
          [&] {
            return this->status() == status &&
                   (!countsOnBar || form->progressBar->value() == begun);
          },
          5000))
          << "step " << step << ": the status shows " << this->status().toStdString()
          << ", the bar " << form->progressBar->value() << " of " << begun << " begun";
      gate.release();
    }
    ASSERT_TRUE(QTest::qWaitFor([this] { return !form->isRunning(); }, 10000));
  }

  RunGate gate{[](qsizetype) { return true; }};
};

TEST_F(ProgressTest, BarAndStatusNameEachPairAsItsComparisonBegins) {
  click(form->compareButton);
  followEveryStep(
      kPairs, [](qsizetype i) { return text::Comparing(i + 1, kPairs, ClassName(int(i))); }, true);
  EXPECT_EQ(status(), text::ComparisonDone(kPairs));
  EXPECT_EQ(form->progressBar->value(), 0);
  EXPECT_EQ(form->changedClasses()->rowCount(), kPairs);
}

TEST_F(ProgressTest, StatusNamesEachClassAsItsScanBegins) {
  gate.open();
  runAndWait(form->compareButton);
  ASSERT_EQ(form->changedClasses()->rowCount(), kPairs);
  gate.close();
  click(form->extractButton);
  followEveryStep(
      kPairs, [](qsizetype i) { return text::Extracting(ClassName(int(i))); }, false);
  EXPECT_EQ(status(), text::ExtractionDone());
  EXPECT_EQ(form->texts()->rowCount(), kPairs);
}

} // namespace
} // namespace brenvik::test
