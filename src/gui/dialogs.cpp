// The running program's dialogs: the folder-or-jar chooser, Qt's file dialogs and message boxes.
#include "gui/dialogs.h"

#include "gui/build_dialog.h"
#include "platform/files.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <cstdio>
#include <memory>

namespace brenvik {

// The caption set in look_ wins over the application's display name. showError does not come
// through here: MakeErrorBox takes the display name directly.
QString QtDialogs::caption() const {
  return look_.caption.isEmpty() ? QGuiApplication::applicationDisplayName() : look_.caption;
}

std::optional<QString> QtDialogs::chooseBuild(QWidget *parent, const QString &title,
                                              const QString &startFolder) {
  BuildDialog dialog(parent, title, startFolder);
  // An accepted dialog can still give no path, since chosen() is empty unless exactly one path is
  // selected; that counts as a cancel. The path has already been through ShownPath there, so it is
  // returned as it is.
  if (dialog.exec() != QDialog::Accepted || dialog.chosen().isEmpty())
    return std::nullopt;
  return dialog.chosen();
}

std::optional<QString> QtDialogs::chooseOpenFile(QWidget *parent, const QString &title,
                                                 const QString &filter) {
  const QString path = QFileDialog::getOpenFileName(parent, title, QString(), filter);
  return path.isEmpty() ? std::nullopt : std::optional(ShownPath(path));
}

std::optional<QString> QtDialogs::chooseFolder(QWidget *parent, const QString &title,
                                               const QString &startFolder) {
  const QString path =
      QFileDialog::getExistingDirectory(parent, title, QDir::fromNativeSeparators(startFolder));
  return path.isEmpty() ? std::nullopt : std::optional(ShownPath(path));
}

// The caller deletes the dialog, as chooseSaveFile does through its unique_ptr; deleting it also
// takes it off a parent's list of children, so the parent does not delete it again.
QFileDialog *MakeSaveDialog(QWidget *parent, const SaveFileRequest &request) {
  auto *dialog = new QFileDialog(parent);
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  if (!request.title.isEmpty())
    dialog->setWindowTitle(request.title);
  dialog->setNameFilter(request.filter);
  // Qt adds this to a name typed without a suffix, so the path read back after acceptance already
  // carries it.
  dialog->setDefaultSuffix(request.defaultExt);
  // The window asks its own overwrite question after the dialog, with its own wording.
  dialog->setOption(QFileDialog::DontConfirmOverwrite);
  // In Qt's own form: given "\\", Qt would fill the name box with the whole path.
  if (!request.proposed.isEmpty())
    dialog->selectFile(QDir::fromNativeSeparators(request.proposed));
  return dialog;
}

std::optional<QString> QtDialogs::chooseSaveFile(QWidget *parent, const SaveFileRequest &request) {
  const std::unique_ptr<QFileDialog> dialog(MakeSaveDialog(parent, request));
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
    return std::nullopt;
  return ShownPath(dialog->selectedFiles().constFirst());
}

// Looks for the suffixes in the parentheses of each ";;"-separated type and leaves the path alone
// if its name ends in one of them, whichever type that belongs to. With "Text (*.txt *.csv);;Data
// (*.json)", "a.JSON" stays, "a" becomes "a.txt" and "a.xml" becomes "a.xml.txt".
QString WithTypeSuffix(const QString &path, const QString &filter) {
  static const QRegularExpression kPatterns(QStringLiteral("\\(([^)]*)\\)"));
  const QString name = QFileInfo(path).fileName();
  QString first;
  for (const QString &type : filter.split(QStringLiteral(";;"))) {
    const QRegularExpressionMatch found = kPatterns.match(type);
    if (!found.hasMatch())
      continue;
    for (const QString &pattern : found.captured(1).split(u' ', Qt::SkipEmptyParts)) {
      // A pattern such as "*" names no suffix, so it neither matches nor becomes the one to
      // append.
      if (!pattern.startsWith(QStringLiteral("*.")))
        continue;
      // Cutting off only the "*" keeps the dot: "*.txt" gives ".txt", ready to append.
      if (first.isEmpty())
        first = pattern.mid(1);
      if (name.endsWith(pattern.mid(1), Qt::CaseInsensitive))
        return path;
    }
  }
  return first.isEmpty() ? path : path + first;
}

QMessageBox *MakeOverwriteQuestion(QWidget *parent, const QString &caption, const QString &text) {
  auto *box = new QMessageBox(QMessageBox::NoIcon, caption, text,
                              QMessageBox::Yes | QMessageBox::No, parent);
  // Replacing a file cannot be taken back: a hasty Return keeps it.
  box->setDefaultButton(QMessageBox::No);
  return box;
}

bool QtDialogs::askOverwrite(QWidget *parent, const QString &text) {
  const std::unique_ptr<QMessageBox> box(MakeOverwriteQuestion(parent, caption(), text));
  return box->exec() == QMessageBox::Yes;
}

Dialogs::Unsaved QtDialogs::askUnsaved(QWidget *parent, const QString &text) {
  QMessageBox box(QMessageBox::Question, caption(), text, QMessageBox::NoButton, parent);
  QPushButton *save = box.addButton(QStringLiteral("保存"), QMessageBox::AcceptRole);
  QPushButton *discard = box.addButton(QStringLiteral("不保存"), QMessageBox::DestructiveRole);
  box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
  box.setDefaultButton(save);
  box.exec();
  // Buttons added with their own text have no standard code for exec() to return, so the answer is
  // read by comparing the clicked button's pointer.
  if (box.clickedButton() == save)
    return Unsaved::Save;
  if (box.clickedButton() == discard)
    return Unsaved::Discard;
  // Closing the box or pressing Escape also ends here, so nothing is saved or discarded without an
  // explicit choice.
  return Unsaved::Cancel;
}

QMessageBox *MakeNotice(const QString &caption, const QString &text) {
  auto *box = new QMessageBox(QMessageBox::NoIcon, caption, text, QMessageBox::Ok);
  // The box has no parent and deletes itself when closed, so a caller must neither delete it nor
  // keep the pointer after that.
  box->setAttribute(Qt::WA_DeleteOnClose);
  // Qt leaves this box out when it decides whether the last window has closed, so an open notice
  // does not keep the program running.
  box->setAttribute(Qt::WA_QuitOnClose, false);
  box->setModal(false);
  return box;
}

void QtDialogs::notice(QWidget *parent, const QString &text) {
  // With a parent the notice blocks until it is dismissed; the ownerless one below returns at once
  // and stays open beside the windows.
  if (!look_.ownerlessNotices) {
    QMessageBox box(QMessageBox::NoIcon, caption(), text, QMessageBox::Ok, parent);
    box.exec();
    return;
  }
  QMessageBox *box = MakeNotice(caption(), text);
  box->show();
  box->raise();
  box->activateWindow();
}

QMessageBox *MakeErrorBox(QWidget *parent, const QString &message) {
  return new QMessageBox(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), message,
                         QMessageBox::Ok, parent);
}

void QtDialogs::showError(QWidget *parent, const QString &message) {
  const std::unique_ptr<QMessageBox> box(MakeErrorBox(parent, message));
  box->exec();
}

void QuietDialogs::say(const QString &text) {
  std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  said_ = true;
}

QString ErrorBoxText(const QString &message) {
  // Compares by character code: letters, digits and Chinese characters lie above "." and get a
  // full stop, while ".", "!" and ")" do not. "Disk full" becomes "Disk full.", and "Stop!" stays.
  // The empty test must come first, because back() needs a character.
  if (!message.isEmpty() && message.back().unicode() > u'.')
    return message + u'.';
  return message;
}

QString ShownPath(const QString &path) { return DisplayPath(ToNativePath(path)); }

QString QtFilter(const QString &descriptionAndMask) {
  // Keeps what stands before the first "|": "Jar (*.jar)|*.jar" gives "Jar (*.jar)". Text without
  // a bar comes back whole.
  return descriptionAndMask.section(u'|', 0, 0);
}

} // namespace brenvik
