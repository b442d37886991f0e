// The folder-or-jar chooser: Qt's folder chooser, taught to take an archive file as well.
#include "gui/build_dialog.h"

#include "gui/dialogs.h"
#include "modbuild/build.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QPushButton>

namespace brenvik {

bool IsArchiveName(const QString &name) { return IsJarName(name); }

bool IsModBuild(const QString &path) {
  const QFileInfo info(path);
  return info.isDir() || (info.isFile() && IsArchiveName(info.fileName()));
}

BuildDialog::BuildDialog(QWidget *parent, const QString &title, const QString &directory)
    : QFileDialog(parent, title, QDir::fromNativeSeparators(directory)) {
  // Only Qt's own dialog can be taught to take a file in folder mode, and it looks the same on
  // every desktop.
  setOption(QFileDialog::DontUseNativeDialog);
  setFileMode(QFileDialog::Directory);
  setNameFilter(QStringLiteral("Mod文件夹或jar文件 (*.jar *.zip)"));
  // Folder mode greys the accept button whenever a file is selected; the filter turns it back on
  // for an archive. The button box is built by the constructor above.
  if (auto *box = findChild<QDialogButtonBox *>())
    if (QPushButton *button = box->button(QDialogButtonBox::Open))
      button->installEventFilter(this);
}

QString BuildDialog::chosen() const {
  const QStringList files = selectedFiles();
  return files.size() == 1 ? ShownPath(files.constFirst()) : QString();
}

bool BuildDialog::archiveSelected() const {
  const QString path = chosen();
  return !path.isEmpty() && QFileInfo(path).isFile() && IsModBuild(path);
}

void BuildDialog::accept() {
  // Folder mode refuses every file, so a jar is taken here; anything else goes the usual way.
  if (archiveSelected()) {
    QDialog::accept();
    return;
  }
  QFileDialog::accept();
}

bool BuildDialog::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::EnabledChange) {
    auto *button = qobject_cast<QPushButton *>(watched);
    if (button && !button->isEnabled() && archiveSelected())
      button->setEnabled(true);
  }
  return QFileDialog::eventFilter(watched, event);
}

} // namespace brenvik
