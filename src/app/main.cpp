// brenvik: the desktop window. It takes no arguments and keeps nothing between runs.
#include "app/main_window.h"
#include "gui/application.h"
#include "gui/dialogs.h"
#include "platform/process.h"

#include <QApplication>

int main(int argc, char **argv) {
  brenvik::PrepareProcess();
  QApplication app(argc, argv);
  brenvik::SetUpApplication(app, brenvik::MainWindowIdentity());

  brenvik::QtDialogs dialogs(brenvik::MainWindowDialogLook());
  brenvik::MainWindow window(dialogs);
  window.show();
  return QApplication::exec();
}
