// brenvik-cli mods, modpack, todo --modpack and the import of a modpack's worklist folder: the
// modpack is read and paired once, then each mod is checked alone, as `check`, `carry` and `todo`
// check one build, so that its pack is what `carry` writes for it.
#include "cli/modpack_commands.h"

#include "cli/command_line.h"
#include "cli/json_lines.h"
#include "cli/pack_commands.h"
#include "exchange/exchange.h"
#include "folders/slots.h"
#include "langpack/langpack.h"
#include "langpack/pack_reader.h"
#include "messages/texts.h"
#include "mods/mod_check.h"
#include "packcheck/carry.h"
#include "packcheck/pack_check.h"
#include "platform/error.h"
#include "platform/worker_pool.h"

#include <QDir>
#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <functional>
#include <future>
#include <string>
#include <string_view>

namespace brenvik::cli {
namespace {

constexpr CommandSpec kModpackCommands[] = {
    {"mods", 1, "", "",
     "usage: brenvik-cli mods MODS_DIR\n"
     "One JSON line per jar (*.jar, *.zip) directly in MODS_DIR, in name order:\n"
     "{\"file\",\"loader\",\"mods\":[{\"id\",\"name\",\"version\"}],\"classes\"}. The mods come "
     "from\n"
     "the first metadata file that can be read: fabric.mod.json (loader \"fabric\"),\n"
     "quilt.mod.json (\"quilt\"), META-INF/mods.toml (\"forge\"), META-INF/neoforge.mods.toml\n"
     "(\"neoforge\"), mcmod.info (\"forge-legacy\"); else the file name without its version\n"
     "part (loader \"\"). A metadata file that cannot be read is named on stderr and the next\n"
     "one read. \"classes\" counts the class files as 'list' lists them. A jar that cannot be\n"
     "read at all gives {\"file\",\"error\"}.\n"
     "exit status: 0 done, 1 a jar that cannot be read (the others are listed), 2 usage error,\n"
     "3 no jars in MODS_DIR\n"},
    {"modpack", 3, "--overwrite", "",
     "usage: brenvik-cli modpack PACKS_DIR MODS_DIR OUT_DIR [--overwrite]\n"
     "Carries a pack per mod to a new version of a modpack. PACKS_DIR holds the packs, named\n"
     "<mod id>.ini; MODS_DIR the jars (see 'mods --help'). For each mod: its pack is checked\n"
     "against its jar and the pack that 'carry' would write for that jar alone goes to\n"
     "OUT_DIR/<mod id>.ini. One JSON line per mod, in jar order:\n"
     "{\"mod\",\"version\",\"jar\",\"status\":\"carried\",\"applies\",\"moved\",\"gone\",\"new\",\n"
     "\"problems\",\"pack\"}: entry counts as 'check' gives them, the texts 'todo' lists, the\n"
     "entries whose translation has problems, and the pack written (none when no entry is\n"
     "left). A mod without a pack is \"status\":\"new\" with its \"new\" count; then each pack\n"
     "whose mod no jar declares, \"status\":\"removed\". A mod id that several jars declare is\n"
     "\"status\":\"conflict\" with its \"jars\" and is not carried. A jar declaring several\n"
     "mods is checked once for each. A jar that cannot be read gives\n"
     "{\"jar\",\"status\":\"error\",\"error\"} in its place (its mod's pack then shows as\n"
     "removed). Progress and a count of each status go to stderr. An existing\n"
     "OUT_DIR/<mod id>.ini is replaced only with --overwrite (else nothing is written), each in\n"
     "one step.\n"
     "exit status: 0 done, 1 a pack or jar that cannot be read (the others are carried), 2 usage\n"
     "error, 3 refused (a conflict; a pack in the way without --overwrite)\n"},
};

// Tells on stderr what reading a jar passed over or could not do.
void TellJarProblems(const ModJar &jar) {
  for (const Error &problem : jar.mods.problems)
    PrintLine(stderr, problem.message());
  for (const BuildWarning &warning : jar.buildWarnings)
    PrintLine(stderr, text::BuildWarningText(warning));
  if (jar.error)
    PrintLine(stderr, jar.error->message());
}

void AppendMember(std::string &out, const char *name, const QString &text) {
  out += ",\"";
  out += name;
  out += "\":";
  AppendJsonString(out, text);
}

void AppendCount(std::string &out, const char *name, qsizetype count) {
  out += ",\"";
  out += name;
  out += "\":";
  out += std::to_string(count);
}

void AppendModsLine(std::string &out, const ModJar &jar) {
  out += "{\"file\":";
  AppendJsonPath(out, jar.path);
  if (jar.error) {
    AppendMember(out, "error", jar.error->message());
    out += "}\n";
    return;
  }
  out += ",\"loader\":\"";
  out += ModSourceName(jar.mods.source);
  out += "\",\"mods\":[";
  for (qsizetype i = 0; i < jar.mods.mods.size(); ++i) {
    const ModId &mod = jar.mods.mods[i];
    out += i > 0 ? ",{\"id\":" : "{\"id\":";
    AppendJsonString(out, mod.id);
    AppendMember(out, "name", mod.name);
    AppendMember(out, "version", mod.version);
    out += '}';
  }
  out += ']';
  AppendCount(out, "classes", jar.classFiles);
  out += "}\n";
}

int Mods(const char *modsDir) {
  const QList<ModJar> jars = ReadModsFolder(CleanFolderPath(modsDir), true);
  if (jars.isEmpty())
    return Refuse(QStringLiteral("%1: no mod jars").arg(DisplayPath(NativePath(modsDir))));
  Output out;
  bool damaged = false;
  for (const ModJar &jar : jars) {
    TellJarProblems(jar);
    damaged = damaged || jar.error.has_value();
    AppendModsLine(out.buffer(), jar);
    out.lineDone();
  }
  return damaged ? kFailure : kDone;
}

// A modpack read and paired, what was passed over told on stderr.
struct ReadModpackResult {
  Modpack modpack;
  bool damaged = false; // a jar could not be read
};

ReadModpackResult ReadModpackTelling(const char *packsDir, const char *modsDir) {
  // "-" is no packs yet: a modpack's first translation.
  const std::optional<NativePath> packs =
      std::string_view(packsDir) == "-" ? std::nullopt : std::optional(CleanFolderPath(packsDir));
  ReadModpackResult read{ReadModpack(packs, CleanFolderPath(modsDir))};
  for (const ModJar &jar : read.modpack.jars) {
    TellJarProblems(jar);
    read.damaged = read.damaged || jar.error.has_value();
  }
  return read;
}

// What the run of one mod gives, handed on in plan order: its lines for stdout, its messages for
// stderr.
struct ModRun {
  std::string lines;
  QStringList messages;
  QString error;       // the mod could not be checked: why (its lines are then empty)
  qsizetype texts = 0; // todo: the texts listed or written
  bool file = false;   // todo --output: a file written
  // A file of the mod being saved meanwhile, so that the next mods are checked while the disk
  // makes it lasting: once saved, what completes the run (its line's end, messages).
  std::future<std::function<void(ModRun &)>> saving;
  LentWork saver; // the save's work, joined before the run goes

  void fail(const Error &error) {
    lines.clear();
    texts = 0;
    file = false;
    this->error = error.message();
    messages.append(error.message());
  }
};

// How many mods' runs may wait for their files to be saved, in order. Syncing a file to the disk
// waits for the device; several synced at once share its flushes.
constexpr std::size_t kModsSaving = 8;

// Saves a file of the mod off the mod's thread: `save` (lent to the worker pool) saves it and
// returns what completes the run.
void SaveMeanwhile(ModRun &run, std::function<std::function<void(ModRun &)>()> save) {
  auto task =
      std::make_shared<std::packaged_task<std::function<void(ModRun &)>()>>(std::move(save));
  run.saving = task->get_future();
  run.saver = LendToPool([task] { (*task)(); });
}

// Runs `work` on each mod of the plan as the core runs them (ForEachModOf) and hands each run to
// `done` in plan order, once its file is saved and its messages are told. An Error of one mod
// spoils no other: its run has `error` set. Runs whose files are being saved wait in a queue of
// their own, so that the thread handing them on goes back to checking mods meanwhile.
void ForEachMod(const Modpack &modpack, const std::function<void(const ModPlan &, ModRun &)> &work,
                const std::function<void(const ModPlan &, ModRun &)> &done) {
  std::deque<std::pair<qsizetype, ModRun>> saving;
  const auto finish = [&](qsizetype i, ModRun &run) {
    if (run.saving.valid()) {
      run.saver.join(); // saved here when no thread took the save: the pool may be all busy
      try {
        run.saving.get()(run);
      } catch (const Error &error) {
        run.fail(error);
      }
    }
    for (const QString &message : run.messages)
      PrintLine(stderr, message);
    done(modpack.plan[i], run);
  };
  // Hands on the runs in front whose files are saved; with `waitFor` runs or more in the queue,
  // waits for the first.
  const auto handOn = [&](std::size_t waitFor) {
    while (!saving.empty()) {
      ModRun &first = saving.front().second;
      if (saving.size() < waitFor && first.saving.valid() &&
          first.saving.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
      finish(saving.front().first, first);
      saving.pop_front();
    }
  };
  ForEachModOf<ModRun>(
      modpack,
      [&](const ModPlan &mod) {
        ModRun run;
        try {
          work(mod, run);
        } catch (const Error &error) {
          run.fail(error);
        }
        return run;
      },
      [&](qsizetype i, ModRun &run) {
        saving.emplace_back(i, std::move(run));
        handOn(kModsSaving);
      });
  handOn(1);
}

// Checks a mod's pack (none for a new mod), read for `use`, against its jar; the build's
// warnings go to the run.
PackCheckResult CheckMod(const Modpack &modpack, const ModPlan &mod,
                         const PackCheckOptions &options, PackUse use, ModRun &run) {
  const NativePath pack = mod.pack;
  PackCheckResult result = CheckModpackMod(
      modpack, mod, [&pack, use] { return ReadPackArgument(pack.constData(), use); }, options);
  for (const BuildWarning &warning : result.buildWarnings)
    run.messages.append(text::BuildWarningText(warning));
  return result;
}

void AppendConflictLine(ModRun &run, const Modpack &modpack, const ModPlan &mod) {
  std::string &out = run.lines;
  out += "{\"mod\":";
  AppendJsonString(out, mod.id);
  out += ",\"status\":\"conflict\",\"jars\":[";
  QStringList names;
  for (qsizetype i = 0; i < mod.jars.size(); ++i) {
    out += i > 0 ? "," : "";
    AppendJsonPath(out, modpack.jars[mod.jars[i]].path);
    names.append(DisplayPath(modpack.jars[mod.jars[i]].path));
  }
  out += "]}\n";
  run.messages.append(QStringLiteral("mod id \"%1\" is declared by %2 jars (%3): not carried")
                          .arg(mod.id, QString::number(mod.jars.size()), names.join(u", ")));
}

// The start of a mod's line: {"mod","version","jar","status".
void AppendModStart(std::string &out, const Modpack &modpack, const ModPlan &mod,
                    const char *status) {
  out += "{\"mod\":";
  AppendJsonString(out, mod.id);
  AppendMember(out, "version", mod.mod.version);
  out += ",\"jar\":";
  AppendJsonPath(out, JarOf(modpack, mod).path);
  out += ",\"status\":\"";
  out += status;
  out += '"';
}

// Options of a check that counts the texts `todo` would list into `count`, keeping none.
PackCheckOptions CountingNewTexts(qsizetype &count) {
  PackCheckOptions options;
  options.worklist = true;
  options.worklistFound = [&count](const QList<WorkItem> &items) { count += items.size(); };
  return options;
}

// Checks and carries one mod whose pack and jar are there; appends its line.
// Without `overwrite` the pack is only created: one that appeared since the run began is kept.
void CarryMod(ModRun &run, const Modpack &modpack, const ModPlan &mod, const char *outDir,
              bool overwrite) {
  qsizetype newTexts = 0;
  PackCheckOptions options = CountingNewTexts(newTexts);
  options.nearTexts = false;
  const PackCheckResult result = CheckMod(modpack, mod, options, PackUse::Carried, run);
  std::string &out = run.lines;
  const std::array<qsizetype, 3> counts = CountStatuses(result.entries);
  qsizetype problems = 0;
  for (const EntryCheck &check : result.entries)
    problems += !check.problems.empty();
  const PackEntries carried = CarryPack(result.entries).entries;
  AppendModStart(out, modpack, mod, "carried");
  AppendCount(out, "applies", counts[0]);
  AppendCount(out, "moved", counts[1]);
  AppendCount(out, "gone", counts[2]);
  AppendCount(out, "new", newTexts);
  AppendCount(out, "problems", problems);
  if (carried.isEmpty()) {
    out += "}\n";
    return;
  }
  SaveMeanwhile(run,
                [path = ModPackPath(outDir, mod.id), id = mod.id, carried,
                 overwrite]() -> std::function<void(ModRun &)> {
                  const std::optional<qsizetype> leftOut = WriteModPack(path, carried, overwrite);
                  if (!leftOut)
                    throw Error(ErrorKind::AppearedMeanwhile, {DisplayPath(path)});
                  return [path, id, leftOut = *leftOut](ModRun &run) {
                    if (leftOut > 0)
                      run.messages.append(id + QStringLiteral(": ") + text::LeftOutOfPack(leftOut));
                    run.lines += ",\"pack\":";
                    AppendJsonPath(run.lines, path);
                    run.lines += "}\n";
                  };
                });
}

void AppendNewMod(ModRun &run, const Modpack &modpack, const ModPlan &mod) {
  qsizetype newTexts = 0;
  PackCheckOptions options = CountingNewTexts(newTexts);
  options.entries = false;
  CheckMod(modpack, mod, options, PackUse::Checked, run);
  std::string &out = run.lines;
  AppendModStart(out, modpack, mod, "new");
  AppendCount(out, "new", newTexts);
  out += "}\n";
}

// Refuses when a file that the run would write is there already and may not be replaced.
std::optional<int> RefuseExisting(const QList<NativePath> &paths, bool overwrite) {
  if (overwrite)
    return std::nullopt;
  for (const NativePath &path : paths)
    if (FileExists(path))
      return RefuseReplacing(path.constData(), QString());
  return std::nullopt;
}

int CarryModpack(const char *packsDir, const char *modsDir, const char *outDir, bool overwrite) {
  const ReadModpackResult read = ReadModpackTelling(packsDir, modsDir);
  const Modpack &modpack = read.modpack;
  QList<NativePath> written;
  for (const ModPlan &mod : modpack.plan)
    if (mod.status == ModPlan::Carried)
      written.append(ModPackPath(outDir, mod.id));
  if (const std::optional<int> refused = RefuseExisting(written, overwrite))
    return *refused;
  MakeFolder(CleanFolderPath(outDir));
  Output out;
  bool failed = read.damaged, conflict = false;
  std::array<qsizetype, 5> tally{}; // by ModPlan::Status
  qsizetype started = 0;
  ForEachMod(
      modpack,
      [&](const ModPlan &mod, ModRun &run) {
        switch (mod.status) {
        case ModPlan::Carried:
          CarryMod(run, modpack, mod, outDir, overwrite);
          break;
        case ModPlan::New:
          AppendNewMod(run, modpack, mod);
          break;
        case ModPlan::Removed:
          run.lines += "{\"mod\":";
          AppendJsonString(run.lines, mod.id);
          run.lines += ",\"status\":\"removed\",\"pack\":";
          AppendJsonPath(run.lines, mod.pack);
          run.lines += "}\n";
          break;
        case ModPlan::Conflict:
          AppendConflictLine(run, modpack, mod);
          break;
        case ModPlan::Unreadable:
          // Told on stderr when the modpack was read; the line keeps its place among the mods.
          run.lines += "{\"jar\":";
          AppendJsonPath(run.lines, JarOf(modpack, mod).path);
          AppendMember(run.lines, "status", QStringLiteral("error"));
          AppendMember(run.lines, "error", JarOf(modpack, mod).error->message());
          run.lines += "}\n";
          break;
        }
      },
      [&](const ModPlan &mod, ModRun &run) {
        ++tally[mod.status];
        conflict = conflict || mod.status == ModPlan::Conflict;
        // A jar that could not be read has no id: its file stands for it.
        const QString name = mod.id.isEmpty() ? DisplayPath(JarOf(modpack, mod).path) : mod.id;
        PrintLine(stderr,
                  QStringLiteral("[%1/%2] %3")
                      .arg(QString::number(++started), QString::number(modpack.plan.size()), name));
        if (!run.error.isEmpty()) {
          // Its line says why, and the run goes on with the other mods.
          failed = true;
          AppendModStart(run.lines, modpack, mod, "error");
          AppendMember(run.lines, "error", run.error);
          run.lines += "}\n";
        }
        out.buffer() += run.lines;
        out.lineDone();
      });
  out.flush();
  PrintLine(stderr,
            QStringLiteral("%1 carried, %2 new, %3 removed, %4 conflicts, %5 jars unreadable")
                .arg(QString::number(tally[ModPlan::Carried]), QString::number(tally[ModPlan::New]),
                     QString::number(tally[ModPlan::Removed]),
                     QString::number(tally[ModPlan::Conflict]),
                     QString::number(tally[ModPlan::Unreadable])));
  return failed ? kFailure : conflict ? kRefused : kDone;
}

} // namespace

std::optional<int> RunModpackCommand(int argc, char **argv) {
  std::variant<Arguments, int> parsed;
  const CommandSpec *command = ParseCommand(kModpackCommands, argc, argv, &parsed);
  if (!command)
    return std::nullopt;
  if (const int *status = std::get_if<int>(&parsed))
    return *status;
  const Arguments &arguments = std::get<Arguments>(parsed);
  const std::vector<const char *> &operands = arguments.operands;
  if (command->name == "mods")
    return Mods(operands[0]);
  return CarryModpack(operands[0], operands[1], operands[2], arguments.has("--overwrite"));
}

int TodoModpack(const char *packsDir, const char *modsDir, bool all, const char *outputDir,
                ExchangeFormat format, bool overwrite) {
  const ReadModpackResult read = ReadModpackTelling(packsDir, modsDir);
  const Modpack &modpack = read.modpack;
  const NativePath folder = outputDir ? CleanFolderPath(outputDir) : NativePath();
  if (outputDir) {
    QList<NativePath> written;
    for (const ModPlan &mod : modpack.plan)
      if (IsCheckable(mod))
        written.append(ModWorklistPath(folder, mod.id, format));
    if (const std::optional<int> refused = RefuseExisting(written, overwrite))
      return *refused;
  }
  Output out;
  qsizetype count = 0, files = 0;
  bool failed = read.damaged, conflict = false;
  ForEachMod(
      modpack,
      [&](const ModPlan &mod, ModRun &run) {
        if (mod.status == ModPlan::Conflict)
          AppendConflictLine(run, modpack, mod);
        if (!IsCheckable(mod))
          return;
        PackCheckOptions options;
        options.entries = false;
        options.worklist = true;
        options.allLiterals = all;
        if (!outputDir)
          options.worklistFound = [&run, &mod](const QList<WorkItem> &items) {
            for (const WorkItem &item : items)
              AppendWorkItemLine(run.lines, item, &mod.id);
            run.texts += items.size();
          };
        const PackCheckResult result = CheckMod(modpack, mod, options, PackUse::Checked, run);
        if (!outputDir || result.worklist.isEmpty())
          return;
        QList<PackEntry> entries;
        for (const WorkItem &item : result.worklist)
          entries.append({item.section, item.text, QString()});
        SaveMeanwhile(run,
                      [folder, id = mod.id, entries = std::move(entries), format,
                       overwrite]() -> std::function<void(ModRun &)> {
                        if (!WriteModWorklist(folder, id, entries, format, overwrite))
                          throw Error(ErrorKind::AppearedMeanwhile,
                                      {DisplayPath(ModWorklistPath(folder, id, format))});
                        return [texts = entries.size()](ModRun &run) {
                          run.texts = texts;
                          run.file = true;
                        };
                      });
      },
      [&](const ModPlan &mod, ModRun &run) {
        conflict = conflict || mod.status == ModPlan::Conflict;
        failed = failed || !run.error.isEmpty();
        if (mod.status == ModPlan::Conflict)
          return; // told on stderr; the worklist has lines of texts only
        count += run.texts;
        files += run.file;
        out.buffer() += run.lines;
        out.lineDone();
      });
  out.flush();
  PrintLine(stderr, outputDir ? QStringLiteral("%1 texts to translate, in %2 files")
                                    .arg(QString::number(count), QString::number(files))
                              : QStringLiteral("%1 texts to translate").arg(count));
  return failed ? kFailure : conflict ? kRefused : kDone;
}

int ImportModpack(const char *inDir, const char *outDir) {
  const QDir in(DisplayPath(CleanFolderPath(inDir)));
  struct Imported {
    QString id;
    QList<PackEntry> entries;
  };
  // Every file is read before any pack is written: a malformed one leaves every pack alone.
  QList<Imported> mods;
  qsizetype untranslated = 0;
  for (const QString &id :
       in.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
    const QDir folder(in.filePath(id));
    Imported mod{id, {}};
    for (const QString &name : folder.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase)) {
      const NativePath path = ToNativePath(folder.filePath(name));
      if (!ExchangeFormatOf(path))
        continue;
      ImportedEntries read = ReadExchangeFile(path);
      untranslated += read.untranslated;
      mod.entries.append(std::move(read.entries));
    }
    if (!mod.entries.isEmpty())
      mods.append(std::move(mod));
  }
  if (untranslated > 0)
    PrintLine(stderr, text::UntranslatedLeftOut(untranslated));
  if (mods.isEmpty())
    return Refuse(text::NothingToSave());
  MakeFolder(CleanFolderPath(outDir));
  for (const Imported &mod : mods) {
    const NativePath path = ModPackPath(outDir, mod.id);
    // The pack there keeps its entries; an imported translation of the same text wins.
    QList<PackEntry> entries;
    if (FileExists(path))
      entries = ReadPackArgument(path.constData(), PackUse::Carried).toList();
    entries.append(mod.entries);
    const qsizetype leftOut = WriteLanguagePack(path, entries);
    PrintLine(stderr, QStringLiteral("%1: %2 translations imported into %3")
                          .arg(mod.id, QString::number(mod.entries.size()), DisplayPath(path)));
    if (leftOut > 0)
      PrintLine(stderr, mod.id + QStringLiteral(": ") + text::LeftOutOfPack(leftOut));
  }
  return kDone;
}

} // namespace brenvik::cli
