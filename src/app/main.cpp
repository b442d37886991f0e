// brenvik: the desktop window. It takes no arguments and keeps nothing between runs.
#include "app/dialogs.h"
#include "app/form1.h"

#include <QApplication>
#include <QIcon>
#include <cstdlib>

int main(int argc, char **argv) {
  // Without TZ, glibc rereads /etc/localtime for every jar entry libzip opens; naming the same
  // zone file keeps the zone and lets glibc reuse it.
  ::setenv("TZ", ":/etc/localtime", 0);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("brenvik"));
  QApplication::setApplicationDisplayName(QStringLiteral("brenvik"));
  QApplication::setApplicationVersion(QStringLiteral(BRENVIK_VERSION));
  QApplication::setOrganizationName(QStringLiteral("lodestrum"));
  QApplication::setDesktopFileName(QStringLiteral("brenvik"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/brenvik/brenvik.png")));

  brenvik::QtDialogs dialogs;
  brenvik::TForm1 form1(dialogs);
  form1.show();
  return QApplication::exec();
}
