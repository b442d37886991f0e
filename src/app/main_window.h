// The main window: two build slots (folder or jar), the comparison and extraction runs, the save.
#pragma once

#include "folders/slots.h"
#include "gui/application.h"
#include "gui/dialogs.h"

#include <QWidget>

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;

namespace brenvik {

class ChangedClassModel;
class ReportView;
class RunController;
class TextModel;
class UrlLabel;

// The program's name and icon, and no display name: the platform would append it to the caption.
AppIdentity MainWindowIdentity();
// Its boxes: captioned "lodestrum提醒", notices without owner that leave the window usable.
DialogLook MainWindowDialogLook();

// The site of the maker of the tool series; the link labels add their paths to it.
inline constexpr char kSiteAddress[] = "https://lodestrum.net";

// The one window. Handlers run on the user-interface thread; the comparison and extraction runs
// do their file work on a worker thread and report back to it. The widgets keep the object names
// of the original layout (Form1, Button_open1, Edit1, ListView_class …), by which tests and
// accessibility tools find them.
class MainWindow final : public QWidget {
  Q_OBJECT

public:
  // `dialogs` answers every question the window asks and must outlive it.
  explicit MainWindow(Dialogs &dialogs, QWidget *parent = nullptr);
  ~MainWindow() override;

  // True while a comparison or extraction run is going.
  bool isRunning() const;

  // The runs behind the buttons.
  RunController &runs() const { return *runs_; }

  UrlLabel *toolLink, *patchLink, *siteLink;
  QGroupBox *openGroup, *compareGroup, *extractGroup;
  QPushButton *firstOpenButton, *secondOpenButton, *compareButton, *extractButton, *saveButton;
  QLineEdit *firstSlotEdit, *secondSlotEdit;
  QLabel *progressLabel;
  QProgressBar *progressBar;
  ReportView *changedClassView, *textView;
  QStatusBar *statusBar;
  QLabel *statusCaption; // panel 0, "提示文本"
  QLabel *statusPanel;   // panel 1, the status text, shortened to fit

  ChangedClassModel *changedClasses() const { return classModel_; }
  TextModel *texts() const { return textModel_; }

  // The status text as last set, whole.
  const QString &status() const { return status_; }

public slots:
  void onFirstOpenClicked();
  void onSecondOpenClicked();
  void onCompareClicked();
  void onExtractClicked();
  void onSaveClicked();

signals:
  // A run has ended: completed, or ended by an error (after its error box); not when stopped.
  void runFinished();

protected:
  void closeEvent(QCloseEvent *event) override;
  // A folder or jar dropped on a slot's edit box opens in that slot. The window takes the drops
  // because a slot's box is disabled until its first opening, and a disabled widget gets none.
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dragMoveEvent(QDragMoveEvent *event) override;
  void dropEvent(QDropEvent *event) override;

private:
  // A folder slot with its box, its chooser's caption and the folder its chooser shows first.
  struct Slot {
    FolderSlot state;
    QString dialogTitle;
    QString startFolder;
    QLineEdit *edit = nullptr;
  };

  void buildLayout();
  void connectRuns();
  void chooseAndOpen(Slot &slot);
  void openSlot(Slot &slot, const QString &path);
  Slot *slotAt(const QPoint &position);
  void setStatus(const QString &text);
  template <typename Work> void guarded(Work work);
  void showFailure(const QString &message);
  void setButtonsEnabled(bool enabled);

  Dialogs &dialogs_;
  Slot first_, second_;
  ChangedClassModel *classModel_;
  TextModel *textModel_;
  RunController *runs_;
  QString lastSavePath_;
  QString status_;
};

// The window's font: Tahoma at 11 pixels, or the platform's UI font at that height without it.
QFont WindowFont();

// The one-line notice that panel 1 of the status bar shows at start.
QString StartNotice();

// `text` shortened to fit `width` pixels: the longest part in 【】 loses its middle first, so the
// counts and the words around it stay readable; failing that the end goes.
QString FitToWidth(const QString &text, const QFontMetrics &metrics, int width);

} // namespace brenvik
