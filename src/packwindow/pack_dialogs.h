// The questions the pack window asks, behind one interface that tests answer from a script.
#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace brenvik {

// Every dialog of the pack window. The window opens none of its own, so a test can answer in
// the user's place and see every text the user would see.
class PackDialogs {
public:
  enum class Unsaved { Save, Discard, Cancel };

  virtual ~PackDialogs() = default;

  // A file to open: a pack, or a file to import; `filter` in Qt's "name (*.x);;…" form.
  virtual std::optional<QString> chooseOpenFile(QWidget *parent, const QString &title,
                                                const QString &filter) = 0;
  // A build folder to open.
  virtual std::optional<QString> chooseFolder(QWidget *parent, const QString &title) = 0;
  // A file name to save under, `proposed` filled in. The window asks the overwrite question
  // itself afterwards.
  virtual std::optional<QString> chooseSaveFile(QWidget *parent, const QString &title,
                                                const QString &filter, const QString &proposed) = 0;
  // Yes (true) or No to replacing an existing file.
  virtual bool askOverwrite(QWidget *parent, const QString &text) = 0;
  // Save, discard or keep editing, before unsaved edits would be lost.
  virtual Unsaved askUnsaved(QWidget *parent, const QString &text) = 0;
  // A notice with one OK button.
  virtual void notice(QWidget *parent, const QString &text) = 0;
  // A failure nobody foresaw, with its message.
  virtual void showError(QWidget *parent, const QString &message) = 0;
};

// The dialogs of the running program: Qt's file dialogs and message boxes.
class QtPackDialogs final : public PackDialogs {
public:
  std::optional<QString> chooseOpenFile(QWidget *parent, const QString &title,
                                        const QString &filter) override;
  std::optional<QString> chooseFolder(QWidget *parent, const QString &title) override;
  std::optional<QString> chooseSaveFile(QWidget *parent, const QString &title,
                                        const QString &filter, const QString &proposed) override;
  bool askOverwrite(QWidget *parent, const QString &text) override;
  Unsaved askUnsaved(QWidget *parent, const QString &text) override;
  void notice(QWidget *parent, const QString &text) override;
  void showError(QWidget *parent, const QString &message) override;
};

// The dialogs of an unattended window (a benchmark, a screenshot): every question is declined
// and every notice or error goes to stderr, and is remembered.
class QuietPackDialogs final : public PackDialogs {
public:
  std::optional<QString> chooseOpenFile(QWidget *, const QString &, const QString &) override {
    return std::nullopt;
  }
  std::optional<QString> chooseFolder(QWidget *, const QString &) override { return std::nullopt; }
  std::optional<QString> chooseSaveFile(QWidget *, const QString &, const QString &,
                                        const QString &) override {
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

} // namespace brenvik
