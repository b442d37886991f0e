// Qt's own dialogs and buttons speak Chinese, as the rest of the program does, and take paths in
// the form the windows show them.
#include "gui/build_dialog.h"
#include "gui/dialogs.h"
#include "messages/texts.h"
#include "support/print_text.h"
#include "support/temp_tree.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace brenvik::test {
namespace {

bool HasChinese(const QString &text) {
  return std::any_of(text.begin(), text.end(),
                     [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}

QString Label(const QWidget *dialog, const char *name) {
  const auto *label = dialog->findChild<QLabel *>(QLatin1String(name));
  return label ? label->text() : QStringLiteral("(no %1)").arg(QLatin1String(name));
}

QString AcceptButton(const QWidget *dialog) {
  const auto *box = dialog->findChild<QDialogButtonBox *>();
  const QPushButton *button = nullptr;
  for (const auto which : {QDialogButtonBox::Open, QDialogButtonBox::Save})
    if (box && !button)
      button = box->button(which);
  return button ? button->text() : QStringLiteral("(no accept button)");
}

TEST(Translations, QtsOwnDialogTextsAreChinese) {
  // The test program sets the application up as the program does, translations included.
  const std::unique_ptr<QFileDialog> save(MakeSaveDialog(
      nullptr, {QString(), QtFilter(text::PackFilter()), text::PackDefaultExt(), {}}));
  save->show();
  BuildDialog chooser(nullptr, text::FirstFolderDialogTitle());
  chooser.show();
  const std::unique_ptr<QMessageBox> question(
      MakeOverwriteQuestion(nullptr, text::NoticeCaption(), text::OverwriteQuestion()));
  struct Case {
    const char *what;
    QString shown, english;
  };
  const Case cases[] = {
      {"save dialog's caption", save->windowTitle(), "Save As"},
      {"save dialog's folder label", Label(save.get(), "lookInLabel"), "Look in:"},
      {"save dialog's name label", Label(save.get(), "fileNameLabel"), "File &name:"},
      {"save dialog's type label", Label(save.get(), "fileTypeLabel"), "Files of type:"},
      {"save dialog's button", AcceptButton(save.get()), "&Save"},
      {"chooser's folder label", Label(&chooser, "lookInLabel"), "Look in:"},
      {"chooser's name label", Label(&chooser, "fileNameLabel"), "Directory:"},
      {"chooser's button", AcceptButton(&chooser), "&Choose"},
      {"Yes", question->button(QMessageBox::Yes)->text(), "&Yes"},
      {"No", question->button(QMessageBox::No)->text(), "&No"},
  };
  for (const Case &c : cases) {
    EXPECT_TRUE(HasChinese(c.shown)) << c.what << ": " << c.shown.toStdString();
    EXPECT_NE(c.shown, c.english) << c.what;
  }
}

// A window proposes a path as it shows paths ("\\" on Windows); the dialog opens in its folder with
// its name alone in the name box, as it does for a path of Qt's own form.
TEST(SaveDialog, OpensInTheProposedFolderWithItsNameFilledIn) {
  const TempTree tree;
  tree.mkdir("packs");
  const QString folder = DisplayPath(tree.path("packs"));
  const std::unique_ptr<QFileDialog> save(
      MakeSaveDialog(nullptr, {QString(), QtFilter(text::PackFilter()), text::PackDefaultExt(),
                               DisplayPath(tree.path("packs/crystal-1.2.ini"))}));
  save->show();
  EXPECT_EQ(QDir::toNativeSeparators(save->directory().absolutePath()), folder);
  const auto *name = save->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text(), QStringLiteral("crystal-1.2.ini"));
}

// Replacing a file cannot be taken back: in both windows a hasty Return keeps it.
TEST(OverwriteQuestion, NoIsTheDefault) {
  const std::unique_ptr<QMessageBox> question(
      MakeOverwriteQuestion(nullptr, text::NoticeCaption(), text::OverwriteQuestion()));
  EXPECT_EQ(question->defaultButton(), question->button(QMessageBox::No));
  EXPECT_EQ(question->text(), text::OverwriteQuestion());
  EXPECT_EQ(question->windowTitle(), text::NoticeCaption());
}

} // namespace
} // namespace brenvik::test
