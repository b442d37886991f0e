// The set-up both windows' programs share: names, icon, version, Qt's texts in Chinese (after
// the process's own, PrepareProcess).
#pragma once

#include <QString>

class QApplication;

namespace brenvik {

// What tells one window program from the other.
struct AppIdentity {
  QString name;        // the application's and its desktop entry's name
  QString displayName; // empty for none: the platform would append it to every window's caption
  QString icon;        // the window icon's resource path
};

// Sets the application up as `identity` says, with the version of the build, and loads Qt's own
// texts in Chinese.
void SetUpApplication(QApplication &app, const AppIdentity &identity);

// Loads Qt's Chinese translations, so that its dialogs and standard buttons ("Save As", "Look
// in", "Yes", "No") speak the program's language whatever the desktop's. False when they are
// not installed; Qt's texts then stay English.
bool InstallChineseTranslations(QApplication &app);

} // namespace brenvik
