// The pack window as a translator must be able to trust it: every edit lands in the row it was
// typed in, nothing typed is dropped unseen, names never replace last version's pack.
#include "messages/texts.h"
#include "pack_window_fixture.h"
#include "packwindow/pack_texts.h"

#include <QLineEdit>
#include <QTabWidget>

namespace brenvik::test {
namespace {

QWidget *Editor() { return QApplication::focusWidget(); }

// The view's row whose column `column` shows `text`, or -1.
int RowShowing(const QAbstractItemModel *model, int column, const QString &text) {
  for (int row = 0; row < model->rowCount(); ++row)
    if (model->index(row, column).data(Qt::EditRole).toString() == text)
      return row;
  return -1;
}

class TrustTest : public PackWindowTest {
protected:
  // A build of one class and the worklist shown, no pack.
  void openWorklist(const QStringList &texts) {
    tree.write("build/Menu.class", LiteralClassBytes("net/demo/Menu", texts));
    openFolder("build");
    window->tabs->setCurrentIndex(1);
    window->workView->setFocus();
  }
  // F2 on the row showing `original` in the worklist, `typed` typed, Enter pressed; nothing
  // waits for the editor to take the edit.
  void typeInto(const QString &original, const QString &typed) {
    PackTableView *view = window->workView;
    const int row = RowShowing(view->model(), WorklistModel::OriginalColumn, original);
    ASSERT_GE(row, 0) << original.toStdString();
    view->setCurrentIndex(view->model()->index(row, WorklistModel::TranslationColumn));
    QTest::keyClick(view, Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(Editor());
    ASSERT_NE(editor, nullptr);
    Type(editor, typed);
    QTest::keyClick(editor, Qt::Key_Return);
  }
  QString translationOf(const QString &original) {
    const QAbstractItemModel *model = window->workView->model();
    const int row = RowShowing(model, WorklistModel::OriginalColumn, original);
    return model->index(row, WorklistModel::TranslationColumn).data(Qt::EditRole).toString();
  }
};

TEST_F(TrustTest, EditsLandInTheRowsTheyWereTypedInWhateverTheTableDoesMeanwhile) {
  openWorklist({"Reset all settings to their defaults", "Ratio is two", "Open the gate"});
  // Enter takes the edit as it is pressed: nothing is left pending for a moment later, when the
  // translator is typing into another row already and the editor pressed in may be gone.
  typeInto("Reset all settings to their defaults", "重置");
  EXPECT_EQ(translationOf("Reset all settings to their defaults"), "重置");
  QTest::keyClick(window->workView, Qt::Key_Down);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QTest::keyClick(window->workView, Qt::Key_F2);
  for (const QChar c : QString("比例为二")) {
    Type(Editor(), c);
    QApplication::processEvents();
  }
  QTest::keyClick(Editor(), Qt::Key_Return);
  EXPECT_EQ(translationOf("Reset all settings to their defaults"), "重置");
  EXPECT_EQ(translationOf("Ratio is two"), "比例为二");

  // Sorted by the translation while an editor is open: the edit stays with its row.
  typeInto("Open the gate", "开门");
  window->workView->sortByColumn(WorklistModel::TranslationColumn, Qt::DescendingOrder);
  QApplication::processEvents();
  EXPECT_EQ(translationOf("Open the gate"), "开门");
  EXPECT_EQ(translationOf("Reset all settings to their defaults"), "重置");
  EXPECT_EQ(window->entries()->rowCount(), 3);
}

} // namespace
} // namespace brenvik::test
