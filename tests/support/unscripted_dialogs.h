// A base for the windows' scripted dialogs: every question a test has not scripted fails it.
#pragma once

#include "gui/dialogs.h"

#include <gtest/gtest.h>

namespace brenvik::test {

// Each override passes the question's title or text to one helper, which records a test failure,
// and then gives a declining answer: no path, no overwrite, or cancel. The code under test
// therefore carries on without waiting for a user. A subclass overrides the questions its test
// expects.
class UnscriptedDialogs : public Dialogs {
public:
  std::optional<QString> chooseBuild(QWidget *, const QString &title, const QString &) override {
    return unexpected(title);
  }
  std::optional<QString> chooseOpenFile(QWidget *, const QString &title, const QString &) override {
    return unexpected(title);
  }
  std::optional<QString> chooseFolder(QWidget *, const QString &title, const QString &) override {
    return unexpected(title);
  }
  std::optional<QString> chooseSaveFile(QWidget *, const SaveFileRequest &request) override {
    return unexpected(request.title);
  }
  bool askOverwrite(QWidget *, const QString &text) override {
    unexpected(text);
    return false;
  }
  Unsaved askUnsaved(QWidget *, const QString &text) override {
    unexpected(text);
    return Unsaved::Cancel;
  }
  void notice(QWidget *, const QString &text) override { unexpected(text); }
  void showError(QWidget *, const QString &message) override { unexpected(message); }

private:
  // ADD_FAILURE is non-fatal and does not leave the function, so the empty optional is still
  // returned; the choosers pass it on as their answer, the other overrides drop it.
  static std::optional<QString> unexpected(const QString &asked) {
    ADD_FAILURE() << "a question no test scripted: " << asked.toStdString();
    return std::nullopt;
  }
};

} // namespace brenvik::test
