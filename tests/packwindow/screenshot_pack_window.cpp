// Shows the pack window over a sample pack and build and photographs both its tables, one above
// the other, for the README.
// Arguments: the pack, the build, the PNG to write. Run under an X server with a window manager.
#include "packwindow/pack_tables.h"
#include "packwindow/pack_view.h"
#include "packwindow/pack_window.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <cstdio>

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  // The window remembers what it opened in the user's settings: not the real user's.
  QTemporaryDir settings;
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s PACK BUILD OUT.png\n", argv[0]);
    return 2;
  }
  QTranslator qtTexts;
  if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                   QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&qtTexts);
  brenvik::QuietDialogs dialogs;
  brenvik::PackWindow window(dialogs);
  window.resize(960, 520);
  window.move(40, 30);
  window.show();
  const QString out = QString::fromLocal8Bit(argv[3]);
  const auto grab = [&window] {
    const QRect frame = window.frameGeometry();
    return window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
  };
  QPixmap entriesShot;
  QObject::connect(&window, &brenvik::PackWindow::runFinished, &window, [&] {
    // A translator's moment: the gone entry re-keyed to its new wording (to be reviewed), the
    // broken entry selected, its problem in the status bar.
    window.entryView->setFocus();
    window.entryView->setCurrentIndex(window.entryFilter()->index(3, 1));
    window.adoptNearAction->trigger();
    window.entryView->setCurrentIndex(window.entryFilter()->index(4, 2));
    window.entryView->resizeColumnToContents(brenvik::EntriesModel::StatusColumn);
    QTimer::singleShot(800, &window, [&] {
      entriesShot = grab();
      // Then the build's new texts: a suggestion, and the rows a pack cannot hold struck out.
      window.tabs->setCurrentIndex(1);
      window.workView->setFocus();
      window.workView->setCurrentIndex(window.workView->model()->index(1, 2));
      QTimer::singleShot(800, &window, [&] {
        const QPixmap workShot = grab();
        QPixmap both(entriesShot.width(), entriesShot.height() + workShot.height());
        both.fill(Qt::white);
        QPainter painter(&both);
        painter.drawPixmap(0, 0, entriesShot);
        painter.drawPixmap(0, entriesShot.height(), workShot);
        painter.end();
        QApplication::exit(both.save(out) ? 0 : 1);
      });
    });
  });
  window.openPackAndBuild(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
  return QApplication::exec();
}
