// The running program's dialogs: the folder-or-jar chooser, Qt's save dialog and message boxes.
#include "app/dialogs.h"

#include "app/build_dialog.h"
#include "model/texts.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <memory>

namespace brenvik {

// Shows the program's dialogs and turns their outcomes into plain values, with nullopt or false
// for a cancel. Apart from the folder-or-jar chooser, a free Make function builds each dialog
// without showing it, and a QtDialogs method then runs it. The notice is merely shown and deletes
// itself on closing; the others block in exec() and are destroyed before their method returns.
std::optional<QString> QtDialogs::chooseBuild(QWidget *parent, const QString &title,
                                              const QString &startFolder) {
  BuildDialog dialog(parent, title, startFolder);
  if (dialog.exec() != QDialog::Accepted || dialog.chosen().isEmpty())
    return std::nullopt;
  return dialog.chosen();
}

QFileDialog *MakeSaveDialog(QWidget *parent, const QString &filter, const QString &defaultExt,
                            const QString &lastPath) {
  auto *dialog = new QFileDialog(parent);
  // Set before the other properties, as Qt asks, since it decides which dialog they apply to.
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setNameFilter(filter);
  // Completes a name typed without a suffix: with "txt", "pack" comes back as "pack.txt".
  dialog->setDefaultSuffix(defaultExt);
  // The window asks its own overwrite question after the dialog, with its own wording.
  dialog->setOption(QFileDialog::DontConfirmOverwrite);
  if (!lastPath.isEmpty())
    dialog->selectFile(lastPath);
  return dialog;
}

std::optional<QString> QtDialogs::chooseSaveFile(QWidget *parent, const QString &filter,
                                                 const QString &defaultExt,
                                                 const QString &lastPath) {
  // Deleting the dialog here also removes it from its parent's children, so it is not deleted
  // twice.
  const std::unique_ptr<QFileDialog> dialog(MakeSaveDialog(parent, filter, defaultExt, lastPath));
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
    return std::nullopt;
  return dialog->selectedFiles().constFirst();
}

QMessageBox *MakeNotice(const QString &text) {
  // No owner and not modal: the window stays usable while the notice is up, and closing the
  // window still ends the program.
  auto *box = new QMessageBox(QMessageBox::NoIcon, text::NoticeCaption(), text, QMessageBox::Ok);
  // The box must come from new, and its pointer must not be used once it has closed.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setAttribute(Qt::WA_QuitOnClose, false);
  box->setModal(false);
  return box;
}

void QtDialogs::notice(const QString &text) {
  QMessageBox *box = MakeNotice(text);
  box->show();
  box->raise();
  box->activateWindow();
}

QMessageBox *MakeOverwriteQuestion(QWidget *parent, const QString &text) {
  auto *box = new QMessageBox(QMessageBox::NoIcon, text::NoticeCaption(), text,
                              QMessageBox::Yes | QMessageBox::No, parent);
  // Enter therefore overwrites, while Escape counts as No.
  box->setDefaultButton(QMessageBox::Yes);
  return box;
}

bool QtDialogs::askOverwrite(QWidget *parent, const QString &text) {
  const std::unique_ptr<QMessageBox> box(MakeOverwriteQuestion(parent, text));
  return box->exec() == QMessageBox::Yes;
}

QMessageBox *MakeErrorBox(QWidget *parent, const QString &message) {
  return new QMessageBox(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), message,
                         QMessageBox::Ok, parent);
}

void QtDialogs::showError(QWidget *parent, const QString &message) {
  const std::unique_ptr<QMessageBox> box(MakeErrorBox(parent, message));
  box->exec();
}

// Letters, digits and Chinese characters lie above "." (U+002E), so "failed" becomes "failed."; an
// ending such as "." or ")" stays as it is. The empty check comes first because back() needs a
// character.
QString ErrorBoxText(const QString &message) {
  if (!message.isEmpty() && message.back().unicode() > u'.')
    return message + u'.';
  return message;
}

// Keeps what precedes the first bar, where Qt looks for the masks in parentheses: "Text
// (*.txt)|*.txt" gives "Text (*.txt)". Without a bar the whole string is returned.
QString QtFilter(const QString &descriptionAndMask) {
  return descriptionAndMask.section(u'|', 0, 0);
}

} // namespace brenvik
