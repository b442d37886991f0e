// The window under test with scripted dialogs, and class files made from their strings.
#pragma once

#include "app/main_window.h"
#include "app/report_view.h"
#include "app/table_models.h"
#include "gui/dialogs.h"
#include "support/class_bytes.h"
#include "support/print_text.h"
#include "support/temp_tree.h"
#include "support/unscripted_dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace brenvik::test {

// Answers the window's questions from a script and keeps every text it was shown.
class ScriptedDialogs final : public UnscriptedDialogs {
public:
  struct SaveRequest {
    QString filter, defaultExt, lastPath;
  };

  QList<std::optional<QString>> buildAnswers; // taken from the front, one per chooser
  QStringList buildTitles;
  QStringList buildStarts; // the folder each chooser showed first
  std::optional<QString> saveAnswer;
  QList<SaveRequest> saveRequests;
  bool overwriteAnswer = false;
  QStringList questions;
  QStringList notices;
  QStringList errors;

  std::optional<QString> chooseBuild(QWidget *, const QString &title,
                                     const QString &startFolder) override {
    buildTitles.append(title);
    buildStarts.append(startFolder);
    if (buildAnswers.isEmpty()) {
      ADD_FAILURE() << "unexpected build chooser: " << title.toStdString();
      return std::nullopt;
    }
    return buildAnswers.takeFirst();
  }
  std::optional<QString> chooseSaveFile(QWidget *, const SaveFileRequest &request) override {
    saveRequests.append({request.filter, request.defaultExt, request.proposed});
    return saveAnswer;
  }
  void notice(QWidget *, const QString &text) override { notices.append(text); }
  bool askOverwrite(QWidget *, const QString &text) override {
    questions.append(text);
    return overwriteAnswer;
  }
  void showError(QWidget *, const QString &message) override { errors.append(message); }
};

// A shown window, its scripted dialogs and a temporary tree for the mod folders.
class WindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    form = std::make_unique<MainWindow>(dialogs);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }
  void TearDown() override { form.reset(); }

  QString folder(const NativePath &relative) const { return DisplayPath(tree.path(relative)); }

  // Clicks `button` as the user does; a disabled button ignores it.
  static void click(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

  // Opens the folder or jar `relative` in the first or the second slot through its button.
  void open(int slot, const NativePath &relative) {
    dialogs.buildAnswers.append(folder(relative));
    click(slot == 1 ? form->firstOpenButton : form->secondOpenButton);
  }

  // Clicks `button` and waits until the run it started has ended.
  void runAndWait(QPushButton *button) {
    click(button);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !form->isRunning(); }, 10000));
  }

  // Opens the two folders, compares them and extracts their texts, as a user would.
  void openAndExtract(const NativePath &first, const NativePath &second) {
    open(1, first);
    open(2, second);
    runAndWait(form->compareButton);
    runAndWait(form->extractButton);
  }

  QString status() const { return form->statusPanel->text(); }

  ScriptedDialogs dialogs;
  TempTree tree;
  std::unique_ptr<MainWindow> form;
};

} // namespace brenvik::test
