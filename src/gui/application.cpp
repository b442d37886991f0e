// The application's set-up.
#include "gui/application.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace brenvik {

// Gives the application its identity, then makes Chinese the default locale and loads Qt's own
// texts in it. A failed load is not passed on, so the program starts with or without the
// translations.
void SetUpApplication(QApplication &app, const AppIdentity &identity) {
  QApplication::setApplicationName(identity.name);
  // With no display name set, Qt answers applicationDisplayName() with the application name.
  if (!identity.displayName.isEmpty())
    QApplication::setApplicationDisplayName(identity.displayName);
  QApplication::setApplicationVersion(QStringLiteral(BRENVIK_VERSION));
  QApplication::setOrganizationName(QStringLiteral("lodestrum"));
  QApplication::setDesktopFileName(identity.name);
  QApplication::setWindowIcon(QIcon(identity.icon));
  InstallChineseTranslations(app);
}

bool InstallChineseTranslations(QApplication &app) {
  const QLocale chinese(QLocale::Chinese, QLocale::China);
  // Dates and sizes in the file dialogs follow the language of their texts.
  QLocale::setDefault(chinese);
  // Owned by the application, because installTranslator takes no ownership and the translator must
  // outlive this call.
  auto *translator = new QTranslator(&app);
  if (!translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QApplication::installTranslator(translator);
}

} // namespace brenvik
