// The application's set-up.
#include "app/application.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace brenvik {

// Gives the process its identity, then hands the same application object to the translation
// loader, whose result is dropped, so start-up goes on without Chinese texts.
void SetUpApplication(QApplication &app) {
  QApplication::setApplicationName(QStringLiteral("brenvik"));
  QApplication::setOrganizationName(QStringLiteral("lodestrum"));
  QApplication::setDesktopFileName(QStringLiteral("brenvik"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/brenvik/brenvik.png")));
  InstallChineseTranslations(app);
}

bool InstallChineseTranslations(QApplication &app) {
  const QLocale chinese(QLocale::Chinese, QLocale::China);
  // Dates and sizes in the file dialogs follow the language of their texts.
  QLocale::setDefault(chinese);
  // Owned by the application because installTranslator does not take ownership, and the translator
  // must outlive this call.
  auto *translator = new QTranslator(&app);
  if (!translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    // The default locale set above stays Chinese even on this path.
    delete translator;
    return false;
  }
  return QApplication::installTranslator(translator);
}

} // namespace brenvik
