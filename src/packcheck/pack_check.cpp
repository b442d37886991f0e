// The pack check: each class file of the build read once, its candidates matched against the
// pack's keys, its literals against the sections named like it.
#include "packcheck/pack_check.h"

#include "classfile/class_file.h"
#include "extract/scanner.h"
#include "packcheck/build_files.h"
#include "packcheck/carry.h"
#include "packcheck/pack_index.h"
#include "platform/case_fold.h"
#include "platform/parallel.h"
#include "platform/text_index.h"
#include "platform/thread_own.h"
#include "platform/utf8.h"

#include <QHash>
#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <unordered_map>
#include <vector>

namespace brenvik {

// Puts the findings of a check into the compact form of CheckedEntries.
struct CheckedEntriesMaker {
  // Numbers of (item, class file) pairs, in the order of the class files, as a table from each
  // item to its class files: item i's are files[start[i] … start[i + 1]).
  static void Group(const std::vector<std::pair<std::uint32_t, std::uint32_t>> &pairs, size_t items,
                    std::vector<std::uint32_t> &start, std::vector<std::uint32_t> &files) {
    start.assign(items + 1, 0);
    for (const auto &pair : pairs)
      ++start[pair.first + 1];
    for (size_t i = 1; i < start.size(); ++i)
      start[i] += start[i - 1];
    files.resize(pairs.size());
    std::vector<std::uint32_t> filled(start.begin(), start.end() - 1);
    for (const auto &[item, file] : pairs)
      files[filled[item]++] = file;
  }

  static void Make(CheckedEntries &checked, const PackIndex &index, const FileList &paths,
                   const std::vector<std::pair<std::uint32_t, std::uint32_t>> &entryFiles,
                   const std::vector<std::pair<std::uint32_t, std::uint32_t>> &keyFiles) {
    checked.pack_ = index.pack();
    checked.paths_ = paths;
    const auto entries = static_cast<size_t>(index.pack().size());
    Group(entryFiles, entries, checked.appliesStart_, checked.applies_);
    Group(keyFiles, static_cast<size_t>(index.keyCount()), checked.keyFilesStart_,
          checked.keyFiles_);
    checked.keyOf_ = index.entryKeys();
    checked.status_.assign(entries, EntryStatus::Gone);
    for (size_t e = 0; e < entries; ++e) {
      const std::uint32_t key = checked.keyOf_[e];
      if (checked.appliesStart_[e + 1] > checked.appliesStart_[e])
        checked.status_[e] = EntryStatus::Applies;
      else if (checked.keyFilesStart_[key + 1] > checked.keyFilesStart_[key])
        checked.status_[e] = EntryStatus::Moved; // none of these is named like its section
    }
  }

  static std::vector<EntryStatus> &Statuses(CheckedEntries &checked) { return checked.status_; }
  static std::vector<TranslationProblems> &Problems(CheckedEntries &checked) {
    return checked.problems_;
  }
  static std::vector<std::pair<std::uint32_t, QString>> &NearTexts(CheckedEntries &checked) {
    return checked.near_;
  }
};

EntryCheck CheckedEntries::operator[](qsizetype i) const {
  EntryCheck check;
  check.entry = pack_[i];
  check.status = status(i);
  const std::span<const std::uint32_t> files = classNumbers(i);
  check.classes.reserve(static_cast<qsizetype>(files.size()));
  for (std::uint32_t file : files)
    check.classes.append(paths_[file]);
  const auto near =
      std::lower_bound(near_.begin(), near_.end(), static_cast<std::uint32_t>(i),
                       [](const auto &item, std::uint32_t e) { return item.first < e; });
  if (near != near_.end() && near->first == static_cast<std::uint32_t>(i)) {
    check.near = near->second;
    check.hasNear = true;
  }
  if (!problems_.empty())
    check.problems = problems_[static_cast<size_t>(i)];
  return check;
}

std::span<const std::uint32_t> CheckedEntries::classNumbers(qsizetype i) const {
  const auto e = static_cast<size_t>(i);
  switch (status(i)) {
  case EntryStatus::Applies:
    return std::span(applies_).subspan(appliesStart_[e], appliesStart_[e + 1] - appliesStart_[e]);
  case EntryStatus::Moved: {
    const std::uint32_t key = keyOf_[e];
    return std::span(keyFiles_).subspan(keyFilesStart_[key],
                                        keyFilesStart_[key + 1] - keyFilesStart_[key]);
  }
  case EntryStatus::Gone:
    break;
  }
  return {};
}

namespace {

// What one class file gives the check: computed on any thread, consumed in listing order.
struct ClassFindings {
  qsizetype section = -1;          // the pack's section named like the class file, or -1
  std::vector<std::uint32_t> keys; // the pack's keys among the candidates here, by number
  std::vector<qsizetype> workKeys; // by worklist item: the number of the pack's key it is, or -1
  QList<WorkItem> worklist;
  bool notAClassFile = false;
};

// `keysOfNamed`: without the entries, still the keys of a class file named like a section, so
// that the worklist knows which entries apply (the few such files are scanned whole).
ClassFindings Examine(const QByteArray &bytes, const NativePath &path, const PackIndex &index,
                      const PackCheckOptions &options, bool keysOfNamed) {
  ClassFindings found;
  const QByteArrayView fileName = QByteArrayView(path).sliced(path.lastIndexOf('/') + 1);
  const qsizetype sectionNumber = index.sectionNamed(fileName);
  found.section = sectionNumber;

  bool anyCut = false;
  if (options.entries || (keysOfNamed && sectionNumber >= 0)) {
    VisitCandidateCuts(bytes, [&](QByteArrayView cut) {
      anyCut = true;
      if (const qsizetype key = index.keyNamed(cut); key >= 0)
        found.keys.push_back(static_cast<std::uint32_t>(key));
    });
    std::sort(found.keys.begin(), found.keys.end());
    found.keys.erase(std::unique(found.keys.begin(), found.keys.end()), found.keys.end());
  }
  if (!options.worklist)
    return found;

  const std::optional<ClassFileConstants> constants = ReadClassFileConstants(bytes, false);
  if (!constants) {
    // A file without candidates holds nothing a pack could change: no notice for it.
    if (!options.entries)
      VisitCandidateCuts(bytes, [&anyCut](QByteArrayView) { anyCut = true; });
    found.notAClassFile = anyCut;
    return found;
  }
  // The literals that the scanner also yields: each looked at where it stands, so the worklist
  // alone needs no scan of the whole file.
  TextIndex &listed = ThreadOwn<TextIndex, struct ListedTexts>(); // made once a thread
  listed.clear();
  QString section; // the file's name, once a text is listed under it
  for (const Utf8Constant &constant : constants->utf8) {
    if (!constant.literal)
      continue;
    const std::optional<QByteArrayView> cut = CandidateCutAt(bytes, constant.offset);
    if (!cut)
      continue;
    const bool likelyRead = LikelyPlayerText(*cut);
    if (!options.allLiterals && !likelyRead)
      continue; // first, as it leaves out most literals of a build
    if (index.sectionHas(sectionNumber, *cut))
      continue;
    QString text = DecodeUtf8(*cut);
    const qsizetype known = listed.size();
    if (listed.findOrAdd(CaseFolded(text)) < known)
      continue; // listed already
    if (found.worklist.isEmpty())
      section = DecodeUtf8(fileName);
    found.worklist.append({path, section, std::move(text), constant.shared, likelyRead});
    found.workKeys.push_back(index.keyNamed(*cut));
  }
  return found;
}

// Leaves out of the worklist the texts that moved entries carry: a moved entry is carried to
// every class file that holds its key, so a text of the worklist whose key an entry does not
// apply with has moved there. `applies` by entry when the entries were not checked, else empty;
// `workKeys` by worklist item.
void DropCarriedTexts(PackCheckResult &result, const PackIndex &index,
                      const std::vector<char> &applies, const std::vector<qsizetype> &workKeys) {
  std::vector<char> moved(static_cast<size_t>(index.keyCount()));
  bool any = false;
  const std::vector<std::uint32_t> &entryKeys = index.entryKeys();
  for (size_t e = 0; e < entryKeys.size(); ++e) {
    const bool entryMoved =
        applies.empty() ? result.entries.status(static_cast<qsizetype>(e)) == EntryStatus::Moved
                        : !applies[e];
    if (entryMoved) {
      moved[entryKeys[e]] = 1;
      any = true;
    }
  }
  if (!any)
    return;
  // The items kept move up in place: most are.
  QList<WorkItem> &worklist = result.worklist;
  qsizetype kept = 0;
  for (qsizetype i = 0; i < worklist.size(); ++i) {
    const qsizetype key = workKeys[static_cast<size_t>(i)];
    if (key >= 0 && moved[static_cast<size_t>(key)])
      continue;
    if (kept != i)
      worklist[kept] = std::move(worklist[i]);
    ++kept;
  }
  worklist.resize(kept);
}

// How many class files a thread takes at a time in a pass.
constexpr size_t kFilesABatch = 16;

// The most room a thread keeps for reading class files between two of them.
constexpr qsizetype kKeptBuffer = qsizetype{1} << 20;

// The problems of every entry's translation, judged beside the passes over the build.
std::vector<TranslationProblems> JudgeTranslations(const PackEntries &pack) {
  std::vector<TranslationProblems> problems(static_cast<size_t>(pack.size()));
  QString key, value; // one entry at a time, their room used again
  for (qsizetype e = 0; e < pack.size(); ++e) {
    pack.textsInto(e, key, value);
    problems[static_cast<size_t>(e)] = EntryTranslationProblems(key, value);
  }
  return problems;
}

// The check of a pack read and indexed against a build listed.
PackCheckResult CheckListed(const PackIndex &index, const BuildFiles &files,
                            const PackCheckOptions &options) {
  const PackEntries &pack = index.pack();
  PackCheckResult result;
  const qsizetype total = files.paths().size();
  result.classFiles = total;
  result.buildWarnings = files.warnings();
  result.unreadable = files.unreadable();
  result.buildProblem = files.problem();
  const auto cancelled = [&options] {
    return options.cancel && options.cancel->load(std::memory_order_relaxed);
  };

  // The translations' own checks need no build: they run beside the passes over it.
  std::vector<TranslationProblems> problems;
  const bool judged = options.entries && options.problems;
  LentWork judge; // joined, if not already, as the check ends
  if (judged)
    judge = LendToPool([&problems, &pack] { problems = JudgeTranslations(pack); });

  // A build without class files has nothing to show early: its result comes at once.
  const bool twoPasses = options.entries && options.worklist && options.entriesChecked && total > 0;
  const qsizetype steps = twoPasses ? 2 * total : total;
  qsizetype done = 0;
  // (key, class file) for each key a class file holds, and (entry, class file) for each entry
  // whose key a class file named like its section holds; in listing order.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> keyFiles, entryFiles;
  std::vector<qsizetype> sectionOf(static_cast<size_t>(total), -1); // by class file
  // Without the entries checked, what the worklist needs of them: by entry, whether a class file
  // named like its section holds its key.
  const bool keysOfNamed = options.worklist && !options.entries;
  std::vector<char> applies(keysOfNamed ? static_cast<size_t>(pack.size()) : 0);
  std::vector<qsizetype> workKeys; // by worklist item, as ClassFindings::workKeys

  // One pass over every class file, in listing order; most class files are small, so they go
  // to the threads a few at a time.
  const auto pass = [&](const PackCheckOptions &passOptions) {
    return ForEachInOrderBatched<ClassFindings>(
        static_cast<size_t>(total), kFilesABatch,
        [&](size_t i) {
          // Each thread reads into one buffer of its own, unless a large file made it large.
          QByteArray &bytes = ThreadOwn<QByteArray, struct ClassBytes>();
          files.read(static_cast<qsizetype>(i), bytes);
          ClassFindings found = Examine(bytes, files.paths()[i], index, passOptions, keysOfNamed);
          if (bytes.capacity() > kKeptBuffer)
            bytes = QByteArray();
          return found;
        },
        [&](size_t i, ClassFindings &found) {
          const NativePath &path = files.paths()[i];
          const auto file = static_cast<std::uint32_t>(i);
          sectionOf[i] = found.section;
          for (std::uint32_t key : found.keys) {
            if (passOptions.entries)
              keyFiles.emplace_back(key, file);
            for (std::uint32_t e : index.entriesIn(key, found.section)) {
              if (passOptions.entries)
                entryFiles.emplace_back(e, file);
              else
                applies[e] = 1;
            }
          }
          if (found.notAClassFile)
            result.notClassFiles.append(path);
          result.worklist.append(std::move(found.worklist));
          workKeys.insert(workKeys.end(), found.workKeys.begin(), found.workKeys.end());
          ++done;
          if (options.progress)
            options.progress(done, steps);
        },
        cancelled, files.readingThreads());
  };

  PackCheckOptions first = options;
  first.worklist = options.worklist && !twoPasses;
  bool completed = pass(first);

  if (options.entries && completed) {
    CheckedEntriesMaker::Make(result.entries, index, files.paths(), entryFiles, keyFiles);
    entryFiles = {};
    keyFiles = {};
    QHash<qsizetype, std::vector<std::uint32_t>> goneBySection;
    for (qsizetype e = 0; e < pack.size(); ++e)
      if (result.entries.status(e) == EntryStatus::Gone)
        goneBySection[index.sectionOf(e)].push_back(static_cast<std::uint32_t>(e));
    // Gone entries are few: the class files named like their sections are read once more for
    // their near texts, rather than every named class file compared with every entry.
    std::vector<size_t> named;
    for (qsizetype i = 0; options.nearTexts && i < total; ++i)
      if (goneBySection.contains(sectionOf[i]))
        named.push_back(static_cast<size_t>(i));
    using Nears = std::vector<std::pair<std::uint32_t, Near>>;
    std::unordered_map<std::uint32_t, Near> nearest;
    completed = ForEachInOrder<Nears>(
        named.size(),
        [&](size_t n) {
          const qsizetype section = sectionOf[named[n]];
          return NearTexts(files.read(static_cast<qsizetype>(named[n])),
                           goneBySection.find(section).value(), section, index);
        },
        [&](size_t, Nears &found) {
          for (auto &[e, near] : found)
            if (const auto known = nearest.find(e);
                known == nearest.end() || near.distance < known->second.distance)
              nearest.insert_or_assign(e, std::move(near));
        },
        cancelled, files.readingThreads());
    auto &nearTexts = CheckedEntriesMaker::NearTexts(result.entries);
    nearTexts.reserve(nearest.size());
    for (auto &[e, near] : nearest)
      nearTexts.emplace_back(e, std::move(near.text));
    std::sort(nearTexts.begin(), nearTexts.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
  }
  if (judged) {
    judge.join();
    if (options.entries && result.entries.size() == pack.size())
      CheckedEntriesMaker::Problems(result.entries) = std::move(problems);
  }

  if (twoPasses && completed) {
    options.entriesChecked(result);
    PackCheckOptions second = options;
    second.entries = false;
    completed = pass(second);
  }
  if (options.worklist && completed && !pack.isEmpty())
    DropCarriedTexts(result, index, applies, workKeys);
  if (options.worklistFound) {
    // Handed over a class file at a time, as the callers write them.
    qsizetype first = 0;
    for (qsizetype i = 1; i <= result.worklist.size(); ++i)
      if (i == result.worklist.size() ||
          result.worklist[i].classPath != result.worklist[first].classPath) {
        options.worklistFound(result.worklist.mid(first, i - first));
        first = i;
      }
    result.worklist.clear();
  }
  result.cancelled = !completed;
  return result;
}

} // namespace

PackCheckResult ReadAndCheckPack(const std::function<PackEntries()> &readPack,
                                 const NativePath &build, const PackCheckOptions &options) {
  // Listing a build and reading a pack take about as long as each other, and neither needs the
  // other: the build is listed on another thread meanwhile.
  std::optional<BuildFiles> files;
  LentWork lister = LendToPool([&] { files.emplace(build); });
  // When the pack cannot be read, its error is told, whatever became of the build: the listing
  // is joined on the way out and its own error dropped.
  const PackIndex index(readPack());
  lister.join();
  return CheckListed(index, *files, options);
}

PackCheckResult CheckPack(const PackEntries &pack, const NativePath &build,
                          const PackCheckOptions &options) {
  return ReadAndCheckPack([&pack] { return pack; }, build, options);
}

} // namespace brenvik
