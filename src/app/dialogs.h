// The boxes and dialogs the window asks the user through, behind one interface tests can script.
#pragma once

#include <QString>
#include <optional>

class QFileDialog;
class QMessageBox;
class QWidget;

namespace brenvik {

// Every question the window puts to the user. The window owns no dialog of its own, so a test
// can answer in the user's place and see every text the user would see.
class Dialogs {
public:
  virtual ~Dialogs() = default;

  // The chooser of a mod build with `title` as its caption, showing `startFolder` first: a
  // folder, or a *.jar or *.zip file; nothing when the user cancels.
  virtual std::optional<QString> chooseBuild(QWidget *parent, const QString &title,
                                             const QString &startFolder) = 0;

  // The save dialog with one file type (`filter`, e.g. "语言包文件(*.ini)"), adding
  // `defaultExt` to a name typed without one and proposing `lastPath`; nothing on cancel.
  virtual std::optional<QString> chooseSaveFile(QWidget *parent, const QString &filter,
                                                const QString &defaultExt,
                                                const QString &lastPath) = 0;

  // The notice box: caption "lodestrum提醒", one OK button, no icon. It does not block the
  // window, so the handler that shows it simply ends.
  virtual void notice(const QString &text) = 0;

  // The overwrite question with Yes (the default) and No; true for Yes.
  virtual bool askOverwrite(QWidget *parent, const QString &text) = 0;

  // The error box for a failure no handler foresaw: `message` as given (see ErrorBoxText),
  // the application title as caption, an error icon and one OK button.
  virtual void showError(QWidget *parent, const QString &message) = 0;
};

// The dialogs of the running program: the folder-or-jar chooser, Qt's save dialog, message boxes.
class QtDialogs final : public Dialogs {
public:
  std::optional<QString> chooseBuild(QWidget *parent, const QString &title,
                                     const QString &startFolder) override;
  std::optional<QString> chooseSaveFile(QWidget *parent, const QString &filter,
                                        const QString &defaultExt,
                                        const QString &lastPath) override;
  void notice(const QString &text) override;
  bool askOverwrite(QWidget *parent, const QString &text) override;
  void showError(QWidget *parent, const QString &message) override;
};

// The save dialog as QtDialogs shows it: Qt's own, so that it speaks the program's language on
// every desktop; the caller owns it.
QFileDialog *MakeSaveDialog(QWidget *parent, const QString &filter, const QString &defaultExt,
                            const QString &lastPath);

// The overwrite question as QtDialogs shows it; the caller owns it.
QMessageBox *MakeOverwriteQuestion(QWidget *parent, const QString &text);

// The notice box as QtDialogs shows it: no owner, not modal, deleted once closed.
QMessageBox *MakeNotice(const QString &text);

// The error box as QtDialogs shows it; the caller owns it.
QMessageBox *MakeErrorBox(QWidget *parent, const QString &message);

// The text of the error box: `message` with "." added when its last character's code is above
// that of ".", so "Out of memory" reads "Out of memory." but a message ending in "!" stays.
QString ErrorBoxText(const QString &message);

// The Qt file-dialog filter for a filter in "description|mask" form: the description alone,
// which already names its mask in parentheses.
QString QtFilter(const QString &descriptionAndMask);

} // namespace brenvik
