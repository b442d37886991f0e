// The boxes and dialogs both windows ask the user through, behind one interface tests can script.
#pragma once

#include <QString>
#include <optional>

class QFileDialog;
class QMessageBox;
class QWidget;

namespace brenvik {

// What a save dialog asks for.
struct SaveFileRequest {
  QString title;      // empty: Qt's own caption
  QString filter;     // the file types in Qt's "name (*.x);;…" form
  QString defaultExt; // added to a name typed without an extension; empty for none
  QString proposed;   // the path filled in; empty for none
};

// Every question a window puts to the user. A window owns no dialog of its own, so a test can
// answer in the user's place and see every text the user would see.
class Dialogs {
public:
  enum class Unsaved { Save, Discard, Cancel };

  virtual ~Dialogs() = default;

  // The chooser of a mod build with `title` as its caption, showing `startFolder` first: a
  // folder, or a *.jar or *.zip file; nothing when the user cancels.
  virtual std::optional<QString> chooseBuild(QWidget *parent, const QString &title,
                                             const QString &startFolder) = 0;
  // A file to open; `filter` in Qt's form.
  virtual std::optional<QString> chooseOpenFile(QWidget *parent, const QString &title,
                                                const QString &filter) = 0;
  // A folder to open or to save into, showing `startFolder` first (none: the system's choice).
  virtual std::optional<QString> chooseFolder(QWidget *parent, const QString &title,
                                              const QString &startFolder = {}) = 0;
  // A file name to save under; nothing on cancel. The window asks the overwrite question itself
  // afterwards.
  virtual std::optional<QString> chooseSaveFile(QWidget *parent,
                                                const SaveFileRequest &request) = 0;
  // Yes or No (the default: the file is kept) to replacing an existing file; true for Yes.
  virtual bool askOverwrite(QWidget *parent, const QString &text) = 0;
  // Save, discard or keep editing, before unsaved edits would be lost.
  virtual Unsaved askUnsaved(QWidget *parent, const QString &text) = 0;
  // A notice with one OK button and no icon.
  virtual void notice(QWidget *parent, const QString &text) = 0;
  // A failure no handler foresaw, with its message as given: an error icon and one OK button.
  virtual void showError(QWidget *parent, const QString &message) = 0;
};

// How a window's boxes look.
struct DialogLook {
  // The caption of notices and questions; empty: the application's display name. Error boxes
  // always have that name.
  QString caption;
  // Notices without owner and not modal: the window stays usable while one is up, and closing
  // the window still ends the program. Otherwise a notice is modal over its window.
  bool ownerlessNotices = false;
};

// The dialogs of the running program: the folder-or-jar chooser, Qt's own file dialogs (so that
// they speak the program's language on every desktop), message boxes.
class QtDialogs final : public Dialogs {
public:
  explicit QtDialogs(DialogLook look) : look_(std::move(look)) {}

  std::optional<QString> chooseBuild(QWidget *parent, const QString &title,
                                     const QString &startFolder) override;
  std::optional<QString> chooseOpenFile(QWidget *parent, const QString &title,
                                        const QString &filter) override;
  std::optional<QString> chooseFolder(QWidget *parent, const QString &title,
                                      const QString &startFolder) override;
  std::optional<QString> chooseSaveFile(QWidget *parent, const SaveFileRequest &request) override;
  bool askOverwrite(QWidget *parent, const QString &text) override;
  Unsaved askUnsaved(QWidget *parent, const QString &text) override;
  void notice(QWidget *parent, const QString &text) override;
  void showError(QWidget *parent, const QString &message) override;

private:
  QString caption() const;

  DialogLook look_;
};

// The dialogs of an unattended window (a benchmark, a screenshot): every question is declined
// and every notice or error goes to stderr, and is remembered.
class QuietDialogs : public Dialogs {
public:
  std::optional<QString> chooseBuild(QWidget *, const QString &, const QString &) override {
    return std::nullopt;
  }
  std::optional<QString> chooseOpenFile(QWidget *, const QString &, const QString &) override {
    return std::nullopt;
  }
  std::optional<QString> chooseFolder(QWidget *, const QString &, const QString &) override {
    return std::nullopt;
  }
  std::optional<QString> chooseSaveFile(QWidget *, const SaveFileRequest &) override {
    return std::nullopt;
  }
  bool askOverwrite(QWidget *, const QString &) override { return false; }
  Unsaved askUnsaved(QWidget *, const QString &) override { return Unsaved::Discard; }
  void notice(QWidget *, const QString &text) override { say(text); }
  void showError(QWidget *, const QString &message) override { say(message); }

  // True once the window has said anything.
  bool said() const { return said_; }

private:
  void say(const QString &text);
  bool said_ = false;
};

// The save dialog as QtDialogs shows it; the caller owns it.
QFileDialog *MakeSaveDialog(QWidget *parent, const SaveFileRequest &request);

// The overwrite question as QtDialogs shows it, No the default; the caller owns it.
QMessageBox *MakeOverwriteQuestion(QWidget *parent, const QString &caption, const QString &text);

// A notice as QtDialogs shows it with ownerless notices: no owner, not modal, deleted once closed.
QMessageBox *MakeNotice(const QString &caption, const QString &text);

// The error box as QtDialogs shows it; the caller owns it.
QMessageBox *MakeErrorBox(QWidget *parent, const QString &message);

// The text of the error box: `message` with "." added when its last character's code is above
// that of ".", so "Out of memory" reads "Out of memory." but a message ending in "!" stays.
QString ErrorBoxText(const QString &message);

// `path` with an extension of the file types of `filter` (Qt's "name (*.a *.b);;…" form) added
// when its name matches none of their patterns: "crystal-1.1" becomes "crystal-1.1.ini" for
// "语言包 (*.ini)". The first pattern's extension is added; patterns without one ("*") are passed
// over, so a type of all files adds nothing and matches nothing.
QString WithTypeSuffix(const QString &path, const QString &filter);

// A path from Qt (a file dialog, QFileInfo, QDir, always with "/") in the form the windows show
// paths and hand them on: DisplayPath's, with "\\" between the folders on Windows.
QString ShownPath(const QString &path);

// The Qt file-dialog filter for a filter in "description|mask" form: the description alone,
// which already names its mask in parentheses.
QString QtFilter(const QString &descriptionAndMask);

} // namespace brenvik
