// Shows the pack window over a modpack and photographs it, for the README: a mod chosen, a new
// text selected that another mod's pack translates. Arguments: the packs folder, the mods folder,
// the PNG to write. Run under an X server with a window manager.
#include "packwindow/modpack_panel.h"
#include "packwindow/pack_tables.h"
#include "packwindow/pack_view.h"
#include "packwindow/pack_window.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QTranslator>
#include <cstdio>

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s PACKS_DIR MODS_DIR OUT.png\n", argv[0]);
    return 2;
  }
  QTranslator qtTexts;
  if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                   QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&qtTexts);
  brenvik::QuietDialogs dialogs;
  brenvik::PackWindow window(dialogs);
  window.resize(1200, 640);
  window.move(20, 30);
  window.show();
  const QString out = QString::fromLocal8Bit(argv[3]);
  brenvik::ModpackPanel *panel = window.modpack();
  QElapsedTimer checking;
  QObject::connect(panel, &brenvik::ModpackPanel::runFinished, &window, [&] {
    std::fprintf(stderr, "every mod checked in %lld ms\n",
                 static_cast<long long>(checking.elapsed()));
    // A translator's moment: a mod with work to do, on its first new text that another mod's
    // pack translates.
    window.tabs->setCurrentIndex(1);
    QElapsedTimer switching;
    switching.start();
    panel->modView->setCurrentIndex(panel->mods()->index(panel->mods()->rowCount() / 2, 0));
    window.workView->setCurrentIndex(window.workView->model()->index(0, 1));
    std::fprintf(stderr, "a mod chosen and its first new text's suggestions found in %lld ms\n",
                 static_cast<long long>(switching.elapsed()));
    QAbstractItemModel *work = window.workView->model();
    for (int mod = 1; mod < panel->mods()->rowCount(); ++mod) {
      panel->modView->setCurrentIndex(panel->mods()->index(mod, 0));
      for (int row = 0; row < work->rowCount(); ++row) {
        window.workView->setCurrentIndex(work->index(row, brenvik::WorklistModel::OriginalColumn));
        if (panel->adoptSuggestionAction->isEnabled())
          goto found;
      }
    }
  found:
    panel->modView->scrollToTop();
    window.workView->setFocus();
    QTimer::singleShot(800, &window, [&] {
      const QRect frame = window.frameGeometry();
      const QPixmap shot =
          window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
      QApplication::exit(shot.save(out) ? 0 : 1);
    });
  });
  checking.start();
  window.openModpack(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
  return QApplication::exec();
}
