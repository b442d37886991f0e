// brenvik-pack: the pack window. Optional arguments: a pack (*.ini) and a build to open, or
// --modpack PACKS_DIR MODS_DIR.
#include "gui/application.h"
#include "gui/dialogs.h"
#include "packwindow/pack_texts.h"
#include "packwindow/pack_window.h"
#include "platform/process.h"

#include <QApplication>
#include <memory>

int main(int argc, char **argv) {
  brenvik::PrepareProcess();
  QApplication app(argc, argv);
  brenvik::SetUpApplication(app, {QStringLiteral("brenvik-pack"), brenvik::packtext::AppTitle(),
                                  QStringLiteral(":/brenvik-pack/brenvik-pack.png")});

  const QStringList arguments = QApplication::arguments().mid(1);
  if (arguments.size() == 3 && arguments[0] == QStringLiteral("--modpack")) {
    brenvik::QtDialogs dialogs({});
    brenvik::PackWindow window(dialogs);
    window.show();
    window.openModpack(arguments[1], arguments[2]);
    return QApplication::exec();
  }
  // A pack (*.ini) and a build, in either order; either may be left out.
  QString pack, build;
  for (const QString &argument : arguments)
    (argument.endsWith(QStringLiteral(".ini"), Qt::CaseInsensitive) ? pack : build) = argument;
  // Both given: the check starts before the window is made, and goes on while it is.
  std::unique_ptr<brenvik::PackRunJob> run;
  if (!pack.isEmpty() && !build.isEmpty())
    run = brenvik::PackWindow::StartPackAndBuild(pack, build);

  brenvik::QtDialogs dialogs({});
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
  else
    window.reopenLast();
  return QApplication::exec();
}
