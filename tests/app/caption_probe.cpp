// Shows the main window and each box and dialog of the program at once, set up as the program
// sets them up, and says "ready" on stdout; the caption test reads their captions from the X
// server.
#include "app/main_window.h"
#include "gui/application.h"
#include "gui/build_dialog.h"
#include "gui/dialogs.h"
#include "messages/texts.h"
#include "platform/error.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv) {
  using namespace brenvik;
  QApplication app(argc, argv);
  SetUpApplication(app, brenvik::MainWindowIdentity());
  QuietDialogs none; // nothing is asked: every dialog is shown directly below
  MainWindow window(none);
  window.show();

  MakeNotice(text::NoticeCaption(), text::NoClassFiles())->show();
  QMessageBox *question =
      MakeOverwriteQuestion(&window, text::NoticeCaption(), text::OverwriteQuestion());
  question->setModal(false);
  question->show();
  QFileDialog *save = MakeSaveDialog(
      &window, {QString(), QtFilter(text::PackFilter()), text::PackDefaultExt(), {}});
  save->show();
  auto *chooser = new BuildDialog(&window, text::FirstFolderDialogTitle(), QDir::homePath());
  chooser->show();
  QMessageBox *error = MakeErrorBox(&window, ErrorBoxText(Error(ErrorKind::OutOfMemory).message()));
  error->setModal(false);
  error->show();

  // The window manager frames and names the windows a moment after they are mapped.
  QTimer::singleShot(1500, [] {
    std::printf("ready\n");
    std::fflush(stdout);
  });
  return QApplication::exec();
}
