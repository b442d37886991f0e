// The modpack's run on its worker thread, and what it reports brought to the window's.
#include "packwindow/modpack_job.h"

#include "gui/error_text.h"
#include "gui/worker_run.h"
#include "packwindow/pack_run.h"
#include "platform/error.h"

#include <mutex>

namespace brenvik {

// What the worker has reported and the job has not passed on yet.
struct ModpackChannel {
  std::mutex mutex;
  std::optional<Modpack> plan;
  QList<std::pair<int, ModRow>> checked;
  qsizetype done = 0, total = 0;
  std::atomic<bool> stop{false};
};

ModRow CheckModForWindow(const Modpack &modpack, const ModPlan &mod,
                         const std::atomic<bool> *stop) {
  ModRow row;
  row.plan = mod;
  const bool removed = mod.status == ModPlan::Removed;
  if (!IsCheckable(mod) && !removed)
    return row;
  try {
    const auto readPack = [&row, &mod] {
      LanguagePackContents read = ReadLanguagePack(mod.pack);
      row.entries = EntryRowsOf(read.entries);
      row.encoding = read.encoding;
      row.undecodedLines = std::move(read.undecodedLineNumbers);
      return std::move(read.entries);
    };
    if (removed) {
      // No jar declares the mod any more: each entry is gone from the modpack. The pack is read
      // to be looked at and to lend its translations to the other mods, never to be written.
      readPack();
      for (EntryRow &entry : row.entries)
        entry.status = RowStatus::Gone;
      row.check = ModRow::Check::Done;
      return row;
    }
    PackCheckOptions options;
    options.worklist = true;
    // Every literal, each marked whether a player likely reads it, as for one pack.
    options.allLiterals = true;
    options.cancel = stop;
    const PackCheckResult checked = CheckModpackMod(modpack, mod, readPack, options);
    if (checked.cancelled)
      return row;
    ApplyChecks(row.entries, checked.entries);
    row.worklist = WorkRowsOf(checked.worklist);
    row.buildWarnings = checked.buildWarnings;
    row.check = ModRow::Check::Done;
  } catch (const Error &error) {
    row.entries.clear();
    row.check = ModRow::Check::Failed;
    row.error = text::ErrorText(error, text::GivenTexts::Translated);
  }
  return row;
}

ModpackJob::ModpackJob(NativePath packsFolder, NativePath modsFolder, ModCheckForWindow check,
                       QObject *parent)
    : QObject(parent), channel_(std::make_shared<ModpackChannel>()) {
  const auto work = [run = channel_, packs = std::move(packsFolder), mods = std::move(modsFolder),
                     check = std::move(check)] {
    const Modpack modpack = ReadModpack(packs, mods);
    {
      const std::lock_guard lock(run->mutex);
      run->plan = modpack;
      run->total = modpack.plan.size();
    }
    ForEachModOf<ModRow>(
        modpack,
        [&run, &modpack, &check](const ModPlan &mod) { return check(modpack, mod, &run->stop); },
        [&run](qsizetype i, ModRow &row) {
          const std::lock_guard lock(run->mutex);
          run->checked.append({int(i), std::move(row)});
          ++run->done;
        },
        [&run] { return run->stop.load(); });
  };
  run_ = new WorkerRun(
      work, [run = channel_] { run->stop = true; }, this);
  connect(run_, &WorkerRun::beat, this, &ModpackJob::flush);
  connect(run_, &WorkerRun::ended, this, &ModpackJob::finished);
}

ModpackJob::~ModpackJob() { delete run_; }

void ModpackJob::requestStop() { channel_->stop = true; }

void ModpackJob::flush() {
  std::optional<Modpack> plan;
  QList<std::pair<int, ModRow>> checked;
  qsizetype done = 0, total = 0;
  {
    const std::lock_guard lock(channel_->mutex);
    plan.swap(channel_->plan);
    checked.swap(channel_->checked);
    done = channel_->done;
    total = channel_->total;
  }
  if (plan)
    emit planned(*plan);
  for (auto &[index, row] : checked)
    emit modChecked(index, row);
  if (total > 0)
    emit progressed(done, total);
}

} // namespace brenvik
