// Runs the window tests inside one QApplication set up as the program's, on the offscreen
// platform unless told otherwise.
#include "app/main_window.h"
#include "gui/application.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Set up as the program is: its names, and Qt's texts in Chinese.
  brenvik::SetUpApplication(app, brenvik::MainWindowIdentity());
  // Tests close windows; the application must outlive them.
  QApplication::setQuitOnLastWindowClosed(false);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
