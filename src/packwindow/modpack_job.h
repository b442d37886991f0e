// The pack window's run over a modpack: the mods folder read and paired with the packs, then each
// mod checked against its jar as the core runs them, off the window's thread.
#pragma once

#include "packwindow/modpack_model.h"
#include "platform/error.h"

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>

namespace brenvik {

struct ModpackChannel;
class WorkerRun;

// A mod checked for the window: its pack read (when it has one) and checked against its jar, as
// rows of the window's tables; a removed mod's pack read, each entry gone. An Error is kept in the
// row (Check::Failed), so one mod spoils no other. Stopped early: the row still waits.
ModRow CheckModForWindow(const Modpack &modpack, const ModPlan &mod, const std::atomic<bool> *stop);

// How the job checks one mod, CheckModForWindow unless the caller gives another.
using ModCheckForWindow =
    std::function<ModRow(const Modpack &, const ModPlan &, const std::atomic<bool> *stop)>;

class ModpackJob final : public QObject {
  Q_OBJECT
public:
  // Starts reading `modsFolder` and pairing it with `packsFolder` at once; each mod is then
  // checked with `check`.
  ModpackJob(NativePath packsFolder, NativePath modsFolder,
             ModCheckForWindow check = CheckModForWindow, QObject *parent = nullptr);
  // Stops the run and waits for its thread; nothing is reported after.
  ~ModpackJob() override;

  // Asks the run to end soon: the mods being checked are left unchecked, the ones checked before
  // are still reported, then `finished`.
  void requestStop();

signals:
  // The modpack is read and paired; its mods are checked next.
  void planned(const Modpack &modpack);
  // Mod `index` of the plan is checked. The receiver may take the row's contents.
  void modChecked(int index, ModRow &checked);
  void progressed(qsizetype done, qsizetype total);
  // The run ended: `failure` is the error that stopped it (the modpack could not be read), else
  // null.
  void finished(const Error *failure);

private:
  void flush();

  std::shared_ptr<ModpackChannel> channel_;
  WorkerRun *run_;
};

} // namespace brenvik
