// The pack window under test with scripted dialogs, in a temporary tree of packs and builds.
#pragma once

#include "langpack/pack_reader.h"
#include "packwindow/pack_tables.h"
#include "packwindow/pack_view.h"
#include "packwindow/pack_window.h"
#include "support/class_bytes.h"
#include "support/print_text.h"
#include "support/temp_tree.h"
#include "support/unscripted_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <QUndoStack>
#include <gtest/gtest.h>
#include <memory>

namespace brenvik::test {

// What a run of the command line gave.
struct CliRun {
  int exitCode = -1;
  QByteArray out, err;
};

// Runs `brenvik-cli ARGUMENTS` to its end. A run that does not end normally fails the test, with
// what Qt says of it and what the program wrote to standard error.
inline CliRun RunCli(const QStringList &arguments) {
  QProcess cli;
  cli.start(QStringLiteral(BRENVIK_CLI), arguments);
  const bool finished = cli.waitForFinished(60000);
  CliRun run{cli.exitCode(), cli.readAllStandardOutput(), cli.readAllStandardError()};
  EXPECT_TRUE(finished && cli.exitStatus() == QProcess::NormalExit)
      << "brenvik-cli " << arguments.join(u' ').toStdString() << ": "
      << cli.errorString().toStdString() << " (error " << int(cli.error()) << ", exit status "
      << int(cli.exitStatus()) << ", code " << run.exitCode << ")\n"
      << run.err.toStdString();
  return run;
}

// Answers the window's questions from a script and keeps every text it was shown.
class ScriptedPackDialogs final : public UnscriptedDialogs {
public:
  struct SaveRequest {
    QString title, proposed;
  };

  QList<std::optional<QString>> openAnswers; // taken from the front, one per chooser
  QList<std::optional<QString>> saveAnswers;
  QList<SaveRequest> saveRequests;
  QStringList folderStarts; // where each folder chooser started
  QList<bool> overwriteAnswers;
  QList<Unsaved> unsavedAnswers;
  QStringList questions, notices, errors;

  std::optional<QString> chooseOpenFile(QWidget *, const QString &title, const QString &) override {
    return take(openAnswers, title);
  }
  std::optional<QString> chooseFolder(QWidget *, const QString &title,
                                      const QString &startFolder) override {
    folderStarts.append(startFolder);
    return take(openAnswers, title);
  }
  std::optional<QString> chooseSaveFile(QWidget *, const SaveFileRequest &request) override {
    saveRequests.append({request.title, request.proposed});
    return take(saveAnswers, request.title);
  }
  bool askOverwrite(QWidget *, const QString &text) override {
    questions.append(text);
    return take(overwriteAnswers, text).value_or(false);
  }
  Unsaved askUnsaved(QWidget *, const QString &text) override {
    questions.append(text);
    return take(unsavedAnswers, text).value_or(Unsaved::Cancel);
  }
  void notice(QWidget *, const QString &text) override { notices.append(text); }
  void showError(QWidget *, const QString &message) override { errors.append(message); }

private:
  template <typename T> std::optional<T> take(QList<T> &answers, const QString &asked) {
    if (answers.isEmpty()) {
      ADD_FAILURE() << "unexpected question: " << asked.toStdString();
      return std::nullopt;
    }
    return answers.takeFirst();
  }
  template <typename T>
  std::optional<T> take(QList<std::optional<T>> &answers, const QString &asked) {
    if (answers.isEmpty()) {
      ADD_FAILURE() << "unexpected question: " << asked.toStdString();
      return std::nullopt;
    }
    return answers.takeFirst();
  }
};

// Types `text` as key presses, Chinese included, first into `widget`, then wherever the focus
// has gone (typing into a table opens an editor).
inline void Type(QWidget *widget, const QString &text) {
  for (const QChar c : text) {
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(c.toUpper().unicode()), QString(c),
                        Qt::NoModifier);
    widget = QApplication::focusWidget();
  }
}

class PackWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    window = std::make_unique<PackWindow>(dialogs);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void TearDown() override {
    // Whatever a test left unsaved is dropped without a question.
    window->undoStack()->setClean();
    window.reset();
    EXPECT_TRUE(dialogs.openAnswers.isEmpty() && dialogs.saveAnswers.isEmpty() &&
                dialogs.overwriteAnswers.isEmpty() && dialogs.unsavedAnswers.isEmpty())
        << "answers left over";
  }

  QString path(const NativePath &relative) const { return DisplayPath(tree.path(relative)); }

  // Triggers `action` as its menu entry or keys would, and waits for any run it starts.
  void trigger(QAction *action) {
    action->trigger();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->isRunning(); }, 20000));
  }
  void openPack(const NativePath &relative) {
    dialogs.openAnswers.append(path(relative));
    trigger(window->openPackAction);
  }
  void openFolder(const NativePath &relative) {
    dialogs.openAnswers.append(path(relative));
    trigger(window->openFolderAction);
  }

  // A column of a table as the view shows it (filtered and sorted), cells as edited.
  static QStringList Column(const QAbstractItemModel *model, int column) {
    QStringList cells;
    for (int row = 0; row < model->rowCount(); ++row)
      cells.append(model->index(row, column).data(Qt::EditRole).toString());
    return cells;
  }

  // The entries of the pack at `relative` as "section|key|value".
  QStringList PackLines(const NativePath &relative) const {
    QStringList lines;
    for (const PackEntry &entry : ReadLanguagePack(tree.path(relative)).entries)
      lines.append(entry.section + "|" + entry.key + "|" + entry.value);
    return lines;
  }

  ScriptedPackDialogs dialogs;
  TempTree tree;
  std::unique_ptr<PackWindow> window;
};

} // namespace brenvik::test
