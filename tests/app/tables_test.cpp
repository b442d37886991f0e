// The two tables as a reader meets them: whole texts in tooltips, visible line breaks, names
// elided in the middle, rows the pack leaves out, and a view that does not slide sideways.
#include "app/report_view.h"
#include "checks/translation_checks.h"
#include "messages/texts.h"
#include "run_gate.h"
#include "window_fixture.h"

#include <QHelpEvent>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTextDocument>
#include <QToolTip>

namespace brenvik::test {
namespace {

// Builds small class files in the temporary tree, runs the real window over them and then reads
// what its tables hold or draw. The fixture tests write an English and a Chinese file under the
// same relative name, so the two sides pair up. Comparing fills the changed-class table, and
// extracting afterwards fills the text table. Content is read through the models by role, while
// tooltips, elision and scrolling are judged on the shown views. Rows count from 0 in the models
// but from 1 in the numbers the user sees.
class TablesTest : public WindowTest {
protected:
  // Extracts one class whose English and Chinese texts are the cases' `one` and `two`, in order.
  template <typename Cases> void extractPairs(const Cases &cases) {
    // The lists grow in step, so string n of one file is the counterpart of string n of the other.
    // The rows come back in that order, which lets the callers look up `cases[row]`.
    QStringList english, chinese;
    for (const auto &c : cases) {
      english.append(c.one);
      chinese.append(c.two);
    }
    tree.write("en/A.class", ClassBytes(english));
    tree.write("zh/A.class", ClassBytes(chinese));
    openAndExtract("en", "zh");
  }
};

// A role the model has nothing for gives an invalid QVariant. The font and background checks rely
// on telling that apart from a value.
QVariant Data(const QAbstractItemModel *model, int row, int column, int role) {
  return model->index(row, column).data(role);
}

TEST(OneLine, ShowsEachLineBreakAsAnArrow) {
  // CR followed by LF is one break, but LF followed by CR is two: "\r\n" gives one arrow and
  // "\n\r" gives two. Replacing lone CRs before the pairs would turn the third case into two
  // arrows.
  const std::pair<QString, QString> cases[] = {
      {"plain", "plain"},
      {"Line one\nLine two", "Line one↵Line two"},
      {"CR LF\r\nis one", "CR LF↵is one"},
      {"old\rMac", "old↵Mac"},
      {"\n\nblank lines", "↵↵blank lines"},
      {"LF CR\n\ris two", "LF CR↵↵is two"},
      {QString("sep") + QChar::LineSeparator + "para" + QChar::ParagraphSeparator, "sep↵para↵"},
  };
  for (const auto &[text, shown] : cases)
    EXPECT_EQ(OneLine(text), shown) << text.toStdString();
}

TEST_F(TablesTest, CellsShowLineBreaksAndTooltipsHoldTheWholeText) {
  tree.write("en/Book.class", ClassBytes({"Line one\nLine two", "<b>Stone</b>", "Dirt"}));
  tree.write("zh/Book.class", ClassBytes({"第一行\n第二行", "<b>石头</b>", "泥土"}));
  openAndExtract("en", "zh");
  const TextModel *texts = form->texts();
  // An assertion, because the reads below need rows 0 to 2 to exist.
  ASSERT_EQ(texts->rowCount(), 3);
  EXPECT_EQ(Data(texts, 0, 2, Qt::DisplayRole), "Line one↵Line two");
  EXPECT_EQ(Data(texts, 0, 3, Qt::DisplayRole), "第一行↵第二行");
  // The whole text, with its break, then why the pack leaves the row out.
  EXPECT_EQ(Data(texts, 0, 2, Qt::ToolTipRole),
            "Line one\nLine two\n" + text::NotInPack(text::TextOneHasLineBreak()));
  // The model hands markup over untouched and adds no reason, as this row goes into the pack. How
  // the view shows such a text is the next test's concern.
  EXPECT_EQ(Data(texts, 1, 2, Qt::ToolTipRole), "<b>Stone</b>");
  EXPECT_EQ(Data(texts, 2, 1, Qt::ToolTipRole), "Book.class");
  // Column 0 numbers the rows from 1, so model row 2 reads "3".
  EXPECT_EQ(Data(texts, 2, 0, Qt::ToolTipRole), "3");

  // The changed-class table names both files in the class name's tooltip: their columns are
  // too narrow to read.
  const ChangedClassModel *classes = form->changedClasses();
  EXPECT_EQ(Data(classes, 0, 1, Qt::ToolTipRole),
            "Book.class\n" + folder("en/Book.class") + "\n" + folder("zh/Book.class"));
  EXPECT_EQ(Data(classes, 0, 2, Qt::ToolTipRole), folder("en/Book.class"));
}

TEST_F(TablesTest, TooltipsShowTheTextAsItIsNotAsMarkup) {
  // Three ways in which reading a text as HTML would alter it: tags vanish, "&amp;" turns into
  // "&", and a line break with its indent shrinks to one space.
  const QStringList english = {"<b>Stone</b>", "a &amp; b", "Line one\n  indented"};
  tree.write("en/A.class", ClassBytes(english));
  tree.write("zh/A.class", ClassBytes({"<b>石头</b>", "甲 &amp; 乙", "第一行\n  缩进"}));
  openAndExtract("en", "zh");
  ReportView *view = form->textView;
  ASSERT_EQ(view->model()->rowCount(), 3);
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(english[row].toStdString());
    // The rectangle is in viewport coordinates, so the event goes to the viewport and not to the
    // view around it.
    const QRect cell = view->visualRect(view->model()->index(row, 2));
    QHelpEvent event(QEvent::ToolTip, cell.center(), view->viewport()->mapToGlobal(cell.center()));
    // sendEvent returns after the event has been handled, so the tooltip can be checked at once.
    QApplication::sendEvent(view->viewport(), &event);
    ASSERT_TRUE(QToolTip::isVisible());
    QTextDocument shown; // what the tooltip's reader sees
    // Rendering the tip's text undoes whatever escaping the view applied. Raw "<b>Stone</b>" would
    // come out as "Stone" and differ from the model's text, while an escaped one comes out with
    // its tags readable.
    shown.setHtml(QToolTip::text());
    EXPECT_EQ(shown.toPlainText().replace(QChar::LineSeparator, u'\n').toStdString(),
              view->model()->index(row, 2).data(Qt::ToolTipRole).toString().toStdString());
    QToolTip::hideText();
  }
}

TEST_F(TablesTest, RowsThePackLeavesOutAreStruckOutWithTheirReason) {
  struct Case {
    QString one, two;
    QString why; // empty: written to the pack
  };
  // The rows without a reason mark the limits of the rules: a bracket counts at the start of text
  // one but not inside it, and "=" counts in text one but not in text two.
  const Case cases[] = {
      {"Stone", "石头", {}},
      {"two\nlines", "两行", text::TextOneHasLineBreak()},
      {"Dirt", "泥\r\n土", text::TextTwoHasLineBreak()},
      {"[Section", "[节", text::TextOneStartsWith(u'[')},
      {";comment", "；注释", text::TextOneStartsWith(u';')},
      {"a [b", "甲[乙", {}},
      {"a=b", "甲=乙", text::TextOneHoldsEquals()},
      {"a b", "甲=乙", {}},
  };
  extractPairs(cases);
  const TextModel *texts = form->texts();
  // Guards the `cases[row]` lookups below: an extra row would read past the array.
  ASSERT_EQ(texts->rowCount(), int(std::size(cases)));
  for (int row = 0; row < texts->rowCount(); ++row) {
    const Case &c = cases[row];
    SCOPED_TRACE(c.one.toStdString());
    // The whole row is struck out, so its four cells are checked alike, number and class name
    // included.
    for (int column = 0; column < 4; ++column) {
      const QVariant font = Data(texts, row, column, Qt::FontRole);
      // A row that stays in the pack may give no font at all or one without the strike; both pass.
      EXPECT_EQ(font.isValid() && font.value<QFont>().strikeOut(), !c.why.isEmpty());
      const QString tip = Data(texts, row, column, Qt::ToolTipRole).toString();
      // The end of the tip is compared, not the whole, since the part before the reason differs
      // from column to column.
      EXPECT_EQ(tip.endsWith("\n" + text::NotInPack(c.why)), !c.why.isEmpty()) << tip.toStdString();
    }
  }
  // Numbers as the user sees them: the second case, at model row 1, is "2". Cases 1, 6 and 8 are
  // written to the pack and so are missing here.
  EXPECT_EQ(texts->leftOutOfPack(), QStringList({"2", "3", "4", "5", "7"}));
}

TEST_F(TablesTest, RowsWhoseTranslationHasProblemsAreWarmAndSayWhy) {
  struct Case {
    QString one, two;
    TranslationProblems problems;
  };
  const Case cases[] = {
      {"Stone", "石头", {}},
      {"%s blocks", "%d 个方块", {TranslationProblem::Format}},
      {"%d blocks", "%d 个方块", {}},
      {"\u00a7aGreen", "绿色", {TranslationProblem::Colour}},
      {"Press {0}", "按下", {TranslationProblem::MessageFormat}},
      {" padded", "留白", {TranslationProblem::Blank}},
  };
  extractPairs(cases);
  const TextModel *texts = form->texts();
  ASSERT_EQ(texts->rowCount(), int(std::size(cases)));
  for (int row = 0; row < texts->rowCount(); ++row) {
    const Case &c = cases[row];
    SCOPED_TRACE(c.one.toStdString());
    // Makes sure the row belongs to this case before its problems are judged.
    ASSERT_EQ(Data(texts, row, 2, Qt::DisplayRole).toString(), c.one);
    const QVariant background = Data(texts, row, 3, Qt::BackgroundRole);
    EXPECT_EQ(background.isValid(), !c.problems.empty());
    const QString tip = Data(texts, row, 3, Qt::ToolTipRole).toString();
    // Going through all problems also catches a tooltip that explains one the row doesn't have.
    for (TranslationProblem problem : kAllTranslationProblems)
      EXPECT_EQ(tip.contains(text::ProblemExplanation(problem)), c.problems.has(problem))
          << tip.toStdString();
  }
}

TEST_F(TablesTest, SaveNamesTheFirstRowsItLeftOut) {
  struct Case {
    int rows;       // differing pairs in the class, every second one with a line break
    QString notice; // after the save
  };
  // Five row numbers are named at most. With 10 rows the even ones are 2 to 10, which just fit;
  // with 14 there are seven, so the list stops at 10 and "等" stands for 12 and 14.
  const Case cases[] = {
      {10, "有5条文本含有换行符、原文含有“=”或以“[”“;”开头，未写入语言包（序号 "
           "2、4、6、8、10），已在文本表中划去"},
      {14, "有7条文本含有换行符、原文含有“=”或以“[”“;”开头，未写入语言包（序号 "
           "2、4、6、8、10等），已在文本表中划去"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.rows);
    QStringList english, chinese;
    for (int i = 1; i <= c.rows; ++i) {
      // Counting from 1 makes `i` the row's shown number, so the even numbers in the notice are
      // the texts with a break.
      english.append(i % 2 ? "Text " + QString::number(i) : "Line\n" + QString::number(i));
      chinese.append("文本" + QString::number(i));
    }
    // A folder for each case keeps the first round's class files and pack out of the second.
    const QByteArray mod = "mod" + QByteArray::number(c.rows);
    tree.write(mod + "/en/A.class", ClassBytes(english));
    tree.write(mod + "/zh/A.class", ClassBytes(chinese));
    openAndExtract(mod + "/en", mod + "/zh");
    // The fixture lives through both rounds, so notices of the first would otherwise be compared
    // with the second.
    dialogs.notices.clear();
    // Set before the click, because the dialog is answered while the click is handled.
    dialogs.saveAnswer = folder(mod + "/pack.ini");
    click(form->saveButton);
    EXPECT_EQ(status(), text::SaveSucceeded());
    EXPECT_EQ(dialogs.notices, QStringList{c.notice});
  }
}

TEST_F(TablesTest, LongClassNamesLoseTheirMiddleNotTheirEnd) {
  // The names differ in their last part alone. Cut at the end, both would show the same beginning
  // and be drawn alike.
  const QString common = "NetMinecraftClientRendererBlockEntityRendererForTheFurnace";
  const QStringList names = {common + "Alpha.class", common + "Omega.class"};
  for (const QString &name : names) {
    tree.write("en/" + name.toUtf8(), ClassBytes({"Text " + name}));
    tree.write("zh/" + name.toUtf8(), ClassBytes({"文本 " + name}));
  }
  open(1, "en");
  open(2, "zh");
  runAndWait(form->compareButton);
  ReportView *view = form->changedClassView;
  ASSERT_EQ(view->model()->rowCount(), 2);
  // The test means something only if the name is too wide for its column; otherwise nothing is
  // elided.
  ASSERT_GT(view->fontMetrics().horizontalAdvance(names[0]), view->columnWidth(1));
  view->selectionModel()->clear(); // the two rows are drawn alike but for their text
  QImage cells[2];
  for (int row = 0; row < 2; ++row)
    cells[row] = view->viewport()->grab(view->visualRect(view->model()->index(row, 1))).toImage();
  EXPECT_NE(cells[0], cells[1]) << "the two names are drawn the same";
}

TEST_F(TablesTest, TheViewKeepsItsSidewaysPlaceAndShowsTheNewestRowWhole) {
  // 40 changed classes: more rows than the table shows, so scroll bars come both ways. The run
  // is held once the first 32 rows are found, so that more rows come while the user looks.
  for (int i = 0; i < 40; ++i) {
    // Starting at 100 keeps the numbers three digits long, so name order and number order agree.
    const NativePath name = "C" + QByteArray::number(100 + i) + ".class";
    tree.write("en/" + name, ClassBytes({"Text " + QString::number(i)}));
    tree.write("zh/" + name, ClassBytes({"文本 " + QString::number(i)}));
  }
  open(1, "en");
  open(2, "zh");
  RunGate gate([](qsizetype pair) { return pair == 32; }, RunGate::Where::InOrder);
  // The runners have to be in place before the click that starts the run.
  form->runs().setRunners(gate.runners());
  // The run must not outlive the gate, should the test end early.
  const auto stop = qScopeGuard([&] {
    // The gate opens first, so that a run held at it can go on and end. The guard is declared
    // after the gate and therefore runs before the gate is destroyed.
    gate.open();
    form->runs().stop();
  });
  // A plain click, as `runAndWait` would wait for the end of a run that the gate is holding.
  click(form->compareButton);
  ReportView *view = form->changedClassView;
  const bool firstRowsIn =
      QTest::qWaitFor([&] { return gate.held() && view->model()->rowCount() >= 32; }, 10000);
  // Opened before the assertion, so the run is released whether or not the rows came in time.
  gate.open();
  ASSERT_TRUE(firstRowsIn);
  QScrollBar *sideways = view->horizontalScrollBar();
  ASSERT_TRUE(QTest::qWaitFor([&] { return sideways->maximum() > 0; }, 2000));
  // The rows that brought the scroll bars: the newest stays whole above the sideways bar.
  const auto newestWhole = [view] {
    // Looked up at each call, so the same check serves the first rows and the last.
    const int last = view->model()->rowCount() - 1;
    const QRect newest = view->visualRect(view->model()->index(last, 0));
    // QRect::bottom() is the last pixel line inside the rectangle: in a viewport 200 high, a row
    // ending at 199 is whole.
    return view->currentIndex().row() == last && newest.top() >= 0 &&
           newest.bottom() <= view->viewport()->height() - 1;
  };
  QCoreApplication::processEvents();
  EXPECT_TRUE(newestWhole()) << "the first rows";
  // Never 0, even for a maximum of 1, so a jump back to the left edge would show: a maximum of 9
  // gives 5.
  sideways->setValue(sideways->maximum() / 2 + 1);
  const int place = sideways->value();
  ASSERT_TRUE(QTest::qWaitFor([this] { return !form->isRunning(); }, 10000));
  QCoreApplication::processEvents();
  EXPECT_EQ(sideways->value(), place) << "rows added";

  ASSERT_EQ(view->model()->rowCount(), 40);
  EXPECT_TRUE(newestWhole()) << "the last rows";

  // A click on a row selects it without moving the view sideways.
  const QModelIndex clicked = view->indexAt(view->viewport()->rect().center());
  ASSERT_TRUE(clicked.isValid());
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(clicked).center());
  EXPECT_EQ(view->currentIndex().row(), clicked.row());
  EXPECT_EQ(sideways->value(), place) << "row selected";
}

} // namespace
} // namespace brenvik::test
