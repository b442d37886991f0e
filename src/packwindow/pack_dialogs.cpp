// The pack window's dialogs: Qt's file dialogs and message boxes with Chinese captions, and the
// quiet ones of an unattended window.
#include "packwindow/pack_dialogs.h"

#include "packwindow/pack_texts.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>

namespace brenvik {

// Answers the pack window's questions with modal Qt dialogs, and prints the messages of the
// unattended variant to stderr. The file and folder choosers turn the empty path Qt returns on
// cancelling into nullopt, so callers test for a choice in one way. The questions treat closing
// the box as the answer that loses nothing: No for overwriting, Cancel for unsaved edits.
std::optional<QString> QtPackDialogs::chooseOpenFile(QWidget *parent, const QString &title,
                                                     const QString &filter) {
  const QString path = QFileDialog::getOpenFileName(parent, title, QString(), filter);
  return path.isEmpty() ? std::nullopt : std::optional(path);
}

std::optional<QString> QtPackDialogs::chooseFolder(QWidget *parent, const QString &title) {
  const QString path = QFileDialog::getExistingDirectory(parent, title);
  return path.isEmpty() ? std::nullopt : std::optional(path);
}

std::optional<QString> QtPackDialogs::chooseSaveFile(QWidget *parent, const QString &title,
                                                     const QString &filter,
                                                     const QString &proposed) {
  // The window asks its own overwrite question, after the name is chosen.
  const QString path = QFileDialog::getSaveFileName(parent, title, proposed, filter, nullptr,
                                                    QFileDialog::DontConfirmOverwrite);
  return path.isEmpty() ? std::nullopt : std::optional(path);
}

bool QtPackDialogs::askOverwrite(QWidget *parent, const QString &text) {
  // No is both the default and the Esc button, so a stray Enter or Esc never replaces a file.
  return QMessageBox::question(parent, packtext::AppTitle(), text,
                               QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

PackDialogs::Unsaved QtPackDialogs::askUnsaved(QWidget *parent, const QString &text) {
  // Starts without standard buttons, so that the three added below can carry their own captions.
  QMessageBox box(QMessageBox::Question, packtext::AppTitle(), text, QMessageBox::NoButton, parent);
  QPushButton *save = box.addButton(QStringLiteral("保存"), QMessageBox::AcceptRole);
  QPushButton *discard = box.addButton(QStringLiteral("不保存"), QMessageBox::DestructiveRole);
  // The reject role makes this the button that Esc or closing the box stands for.
  box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
  box.setDefaultButton(save);
  box.exec();
  // With custom buttons the value of exec() does not tell which was pressed, so the pointers are
  // compared; the box owns the buttons and is still alive here.
  if (box.clickedButton() == save)
    return Unsaved::Save;
  if (box.clickedButton() == discard)
    return Unsaved::Discard;
  return Unsaved::Cancel;
}

void QtPackDialogs::notice(QWidget *parent, const QString &text) {
  QMessageBox::information(parent, packtext::AppTitle(), text);
}

void QtPackDialogs::showError(QWidget *parent, const QString &message) {
  QMessageBox::critical(parent, packtext::AppTitle(), message);
}

void QuietPackDialogs::say(const QString &text) {
  // The text is passed as an argument, not as the format, so percent signs in it print unchanged.
  // The temporary byte array lives until the call returns.
  std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  said_ = true;
}

} // namespace brenvik
