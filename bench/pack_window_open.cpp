// Times what a translator waits for: the pack window opening a pack against a build until the
// checked entries are in its table (or, with --new-texts, the build's new texts too). Arguments:
// PACK BUILD [--new-texts]. Runs offscreen; hyperfine times it.
#include "packwindow/pack_tables.h"
#include "packwindow/pack_window.h"
#include "platform/process.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

int main(int argc, char **argv) {
  brenvik::PrepareProcess(); // as brenvik-pack's own main does first
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // The window remembers what it opened in the user's settings: not the real user's.
  QTemporaryDir settings;
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
  const bool untilNewTexts = argc == 4 && std::strcmp(argv[3], "--new-texts") == 0;
  if (argc != 3 && !untilNewTexts) {
    std::fprintf(stderr, "usage: %s PACK BUILD [--new-texts]\n", argv[0]);
    return 2;
  }
  // As brenvik-pack PACK BUILD does: the check starts before the window is made.
  const QString pack = QString::fromLocal8Bit(argv[1]), build = QString::fromLocal8Bit(argv[2]);
  std::unique_ptr<brenvik::PackRunJob> run = brenvik::PackWindow::StartPackAndBuild(pack, build);
  if (!run) {
    std::fprintf(stderr, "%s: not a build\n", argv[2]);
    return 1;
  }
  brenvik::QuietDialogs dialogs;
  brenvik::PackWindow window(dialogs);
  window.show();
  // The clock stops once the tables are drawn with their rows: the checked entries, or with
  // --new-texts the build's new texts too, which the window lists after showing the entries.
  // The process ends right there, as hyperfine times it whole: taking the window down is no
  // part of what a translator waits for.
  const auto stop = [&] {
    window.repaint();
    std::fprintf(stderr, "%lld entries, %lld new texts\n",
                 static_cast<long long>(window.entries()->rowCount()),
                 static_cast<long long>(window.worklist()->rowCount()));
    std::fflush(stderr);
    std::_Exit(dialogs.said() ? 1 : 0);
  };
  if (untilNewTexts)
    QObject::connect(&window, &brenvik::PackWindow::runFinished, &window, stop);
  else
    QObject::connect(&window, &brenvik::PackWindow::entriesChecked, &window, stop);
  QObject::connect(&window, &brenvik::PackWindow::runFinished, &window, [&] {
    if (dialogs.said())
      QApplication::exit(1);
  });
  window.showRun(std::move(run), true);
  return QApplication::exec();
}
