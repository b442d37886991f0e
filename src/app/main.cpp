// brenvik: the desktop window. It takes no arguments and keeps nothing between runs.
#include "app/application.h"
#include "app/dialogs.h"
#include "app/main_window.h"
#include "platform/process.h"

#include <QApplication>
#include <cstdlib>

int main(int argc, char **argv) {
  brenvik::PrepareProcess();
  QApplication app(argc, argv);
  brenvik::SetUpApplication(app);
  QApplication::setApplicationVersion(QStringLiteral(BRENVIK_VERSION));

  brenvik::QtDialogs dialogs;
  brenvik::MainWindow window(dialogs);
  window.show();
  return QApplication::exec();
}
