// The application as the program sets it up: its names, its icon and the language of Qt's texts.
#pragma once

class QApplication;

namespace brenvik {

// Names the application and loads Qt's own texts in Chinese. No display name is set: the
// platform would append it to every window's caption.
void SetUpApplication(QApplication &app);

// Loads Qt's Chinese translations, so that its dialogs and standard buttons ("Save As", "Look
// in", "Yes", "No") speak the program's language whatever the desktop's. False when they are
// not installed; Qt's texts then stay English.
bool InstallChineseTranslations(QApplication &app);

} // namespace brenvik
