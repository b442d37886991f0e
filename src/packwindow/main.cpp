// brenvik-pack: the pack window. Optional arguments: a pack (*.ini) and a build to open.
#include "packwindow/pack_dialogs.h"
#include "packwindow/pack_texts.h"
#include "packwindow/pack_window.h"
#include "platform/process.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdlib>
#include <memory>

int main(int argc, char **argv) {
  brenvik::PrepareProcess();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("brenvik-pack"));
  QApplication::setApplicationDisplayName(brenvik::packtext::AppTitle());
  QApplication::setApplicationVersion(QStringLiteral(BRENVIK_VERSION));
  QApplication::setOrganizationName(QStringLiteral("lodestrum"));
  QApplication::setDesktopFileName(QStringLiteral("brenvik-pack"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/brenvik-pack/brenvik-pack.png")));

  // The window speaks Chinese, so Qt's own buttons and dialogs do too, whatever the locale.
  QTranslator qtTexts;
  if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                   QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&qtTexts);

  // A pack (*.ini) and a build, in either order; either may be left out.
  QString pack, build;
  for (const QString &argument : QApplication::arguments().mid(1))
    (argument.endsWith(QStringLiteral(".ini"), Qt::CaseInsensitive) ? pack : build) = argument;
  // Both given: the check starts before the window is made, and goes on while it is.
  std::unique_ptr<brenvik::PackRunJob> run;
  if (!pack.isEmpty() && !build.isEmpty())
    run = brenvik::PackWindow::StartPackAndBuild(pack, build);

  brenvik::QtPackDialogs dialogs;
  brenvik::PackWindow window(dialogs);
  window.show();
  if (run)
    window.showRun(std::move(run), true);
  else if (!pack.isEmpty() && !build.isEmpty())
    window.openPackAndBuild(pack, build); // tells that the build is none
  else if (!pack.isEmpty())
    window.openPack(pack);
  else if (!build.isEmpty())
    window.openBuild(build);
  return QApplication::exec();
}
