// The main window: two build slots (folder or jar), the comparison and extraction runs, the save.
#pragma once

#include "app/dialogs.h"
#include "folders/slots.h"

#include <QWidget>
#include <functional>
#include <memory>

class QAbstractItemModel;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTableView;
class QThread;
class QTimer;

namespace brenvik {

class ChangedClassModel;
class TextModel;
class UrlLabel;
struct RunChannel;

// The site of the maker of the tool series; the link labels add their paths to it.
inline constexpr char kSiteAddress[] = "https://lodestrum.net";

// The one window, Form1. Handlers run on the user-interface thread; the comparison and
// extraction runs do their file work on a worker thread and report back to it.
class TForm1 final : public QWidget {
  Q_OBJECT

public:
  // `dialogs` answers every question the window asks and must outlive it.
  explicit TForm1(Dialogs &dialogs, QWidget *parent = nullptr);
  ~TForm1() override;

  // True while a comparison or extraction run is going.
  bool isRunning() const { return worker_ != nullptr; }

  // The controls, named as in the layout.
  UrlLabel *RzURLLabel1, *RzURLLabel2, *RzURLLabel3;
  QGroupBox *GroupBox1, *GroupBox2, *GroupBox3;
  QPushButton *Button_open1, *Button_open2, *Button_fenxi, *Button1, *Button2;
  QLineEdit *Edit1, *Edit2;
  QLabel *Label1;
  QProgressBar *ProgressBar1;
  QTableView *ListView_class, *ListView_text;
  QStatusBar *StatusBar1;
  QLabel *StatusPanel0, *StatusPanel1;

  ChangedClassModel *changedClasses() const { return classModel_; }
  TextModel *texts() const { return textModel_; }

public slots:
  void Button_open1Click();
  void Button_open2Click();
  void Button_fenxiClick();
  void Button1Click();
  void Button2Click();

signals:
  // A run has ended: completed, stopped, or ended by an error (after its error box).
  void runFinished();

protected:
  void closeEvent(QCloseEvent *event) override;
  // A folder or jar dropped on a slot's edit box opens in that slot. The window takes the drops
  // because a slot's box is disabled until its first opening, and a disabled widget gets none.
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dragMoveEvent(QDragMoveEvent *event) override;
  void dropEvent(QDropEvent *event) override;

private:
  enum class RunKind { Comparison, Extraction };

  void buildLayout();
  QTableView *makeReportView(QWidget *parent, QAbstractItemModel *model, const QRect &geometry);
  void chooseAndOpen(FolderSlot &slot, QLineEdit *edit, const QString &title);
  void openSlot(FolderSlot &slot, QLineEdit *edit, const QString &path);
  QLineEdit *slotEditAt(const QPoint &position) const;
  void setStatus(const QString &text);
  template <typename Work> void guarded(Work work);
  void showFailure(const QString &message);

  void startRun(RunKind kind, std::function<void(RunChannel &)> work);
  void flushRun();
  void finishRun();
  void stopRun();
  void setButtonsEnabled(bool enabled);

  Dialogs &dialogs_;
  FolderSlot slot1_, slot2_;
  ChangedClassModel *classModel_;
  TextModel *textModel_;
  QString lastSavePath_;

  RunKind runKind_ = RunKind::Comparison;
  QThread *worker_ = nullptr;
  std::shared_ptr<RunChannel> channel_;
  QTimer *flushTimer_;
};

// The window's font: Tahoma at 11 pixels, or the platform's UI font at that height without it.
QFont WindowFont();

// The one-line notice that panel 1 of the status bar shows at start.
QString StartNotice();

} // namespace brenvik
