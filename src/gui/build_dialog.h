// What counts as a build of a mod to open, and the chooser that picks a folder or a jar.
#pragma once

#include <QFileDialog>
#include <QString>

namespace brenvik {

// True for a file name ending in ".jar" or ".zip", letter case aside: the names the core reads
// as jars.
bool IsArchiveName(const QString &name);

// True when `path` is an existing folder, or a regular file with an archive name (links count by
// their targets).
bool IsModBuild(const QString &path);

// Qt's own (non-native) folder chooser that also shows *.jar and *.zip files and accepts one of
// them. Like the folder chooser, its accept button takes the selected folder, or the folder on
// show when nothing is selected; a double-click opens a folder and takes a jar.
class BuildDialog final : public QFileDialog {
public:
  BuildDialog(QWidget *parent, const QString &title, const QString &directory = QString());

  // The folder or jar taken, once the dialog has been accepted, as the windows show paths.
  QString chosen() const;

  void accept() override;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  // The single path now selected or typed, when it names an archive file.
  bool archiveSelected() const;
};

} // namespace brenvik
