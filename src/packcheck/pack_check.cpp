// The pack check: each class file of the build read once, its candidates matched against the
// pack's keys, its literals against the sections named like it.
#include "packcheck/pack_check.h"

#include "classfile/class_file.h"
#include "extract/scanner.h"
#include "packcheck/build_files.h"
#include "packcheck/carry.h"
#include "packcheck/wording_index.h"
#include "platform/case_fold.h"
#include "platform/parallel.h"
#include "platform/text_index.h"
#include "platform/thread_own.h"
#include "platform/utf8.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cstdint>
#include <exception>
#include <iterator>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

namespace brenvik {
namespace {

struct Near {
  int distance;
  QString text;
};

struct Candidate {
  QString text;
  QString folded;
};

// The candidates folded, indexed for the near-wording search.
WordingIndex IndexCandidates(const std::vector<Candidate> &candidates) {
  std::vector<QString> folded;
  folded.reserve(candidates.size());
  for (const Candidate &c : candidates)
    folded.push_back(c.folded);
  return WordingIndex(std::move(folded));
}

// What one class file gives the check: computed on any thread, consumed in listing order.
struct ClassFindings {
  qsizetype section = -1;          // the pack's section named like the class file, or -1
  std::vector<std::uint32_t> keys; // the pack's keys among the candidates here, by number
  std::vector<qsizetype> workKeys; // by worklist item: the number of the pack's key it is, or -1
  QList<WorkItem> worklist;
  bool notAClassFile = false;
};

// True for at most 256 bytes, all ASCII: what the fast paths below fold or copy on the stack.
bool IsShortAscii(QByteArrayView bytes) { return bytes.size() <= 256 && IsAscii(bytes); }

bool IsAscii(QStringView text) {
  for (QChar c : text)
    if (c.unicode() >= 0x80)
      return false;
  return true;
}

// Folded ASCII keys and their numbers, in an open-addressed table with a hash that the caller
// computes while it folds a candidate: the lookup that every candidate of a build goes through.
class AsciiKeyTable {
public:
  static constexpr std::uint64_t kSeed = 0xCBF29CE484222325ull; // FNV-1a
  static std::uint64_t Step(std::uint64_t hash, char c) {
    return (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
  }
  static char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
  }
  // False when no key has the length and the first two and last two letters of `bytes` (ASCII,
  // at most 256 bytes), letter case aside: a look at one bit, that spares nearly every
  // candidate the hash and the probe.
  bool mayHold(QByteArrayView bytes) const {
    const size_t bit = Tag(bytes);
    return (filter_[bit / 64] >> (bit % 64)) & 1;
  }
  static std::uint64_t Hash(QByteArrayView bytes) {
    std::uint64_t hash = kSeed;
    for (char c : bytes)
      hash = Step(hash, c);
    return hash;
  }

  AsciiKeyTable() : filter_(kFilterBits / 64, 0), slots_(16, -1) {}

  // Files `key` (folded, ASCII, not yet in the table) under `number`.
  void add(const QByteArray &key, std::uint32_t number) {
    const std::uint64_t hash = Hash(key);
    size_t slot;
    probe(key, hash, &slot);
    slots_[slot] = static_cast<std::int32_t>(keys_.size());
    keys_.push_back({hash, key, number});
    if (key.size() <= 256) {
      const size_t bit = Tag(key);
      filter_[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
    if (keys_.size() * 2 > slots_.size())
      grow();
  }
  // The number of `key`, or -1.
  qsizetype find(QByteArrayView key, std::uint64_t hash) const {
    size_t slot;
    const qsizetype found = probe(key, hash, &slot);
    return found >= 0 ? qsizetype{keys_[static_cast<size_t>(found)].number} : -1;
  }
  qsizetype find(QByteArrayView key) const { return find(key, Hash(key)); }

private:
  // Large enough that a pack of 50,000 keys sets few of its bits; small enough for the cache.
  static constexpr size_t kFilterBits = size_t{1} << 20;
  static size_t Tag(QByteArrayView bytes) {
    const size_t size = static_cast<size_t>(bytes.size());
    if (size == 0)
      return 0;
    const auto at = [&bytes](size_t i) {
      return static_cast<std::uint64_t>(static_cast<unsigned char>(Lower(bytes[i])));
    };
    const std::uint64_t letters =
        at(0) | at(size > 1 ? 1 : 0) << 8 | at(size - 1) << 16 | at(size > 1 ? size - 2 : 0) << 24;
    const std::uint64_t mixed = (letters | std::uint64_t{size} << 32) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(mixed >> 44); // the top 20 bits
  }
  struct Key {
    std::uint64_t hash;
    QByteArray bytes;
    std::uint32_t number;
  };
  // The key's number, or -1 with `slot` the free slot where it would go.
  qsizetype probe(QByteArrayView key, std::uint64_t hash, size_t *slot) const {
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
      const std::int32_t k = slots_[at];
      if (k < 0 || (keys_[static_cast<size_t>(k)].hash == hash &&
                    keys_[static_cast<size_t>(k)].bytes == key)) {
        *slot = at;
        return k;
      }
    }
  }
  void grow() {
    slots_.assign(slots_.size() * 2, -1);
    const size_t mask = slots_.size() - 1;
    for (size_t k = 0; k < keys_.size(); ++k) {
      size_t at = keys_[k].hash & mask;
      while (slots_[at] >= 0)
        at = (at + 1) & mask;
      slots_[at] = static_cast<std::int32_t>(k);
    }
  }

  std::vector<std::uint64_t> filter_;
  std::vector<Key> keys_;
  std::vector<std::int32_t> slots_; // at most half full
};

// The pack, indexed for the lookups of every class file; read-only while the check runs.
struct PackIndex {
  QList<qsizetype> sectionOf;                  // by entry
  TextIndex sections;                          // folded names, numbered
  TextIndex sectionKeys;                       // folded keys, tagged with their section's number
  TextIndex keys;                              // folded keys, numbered
  std::vector<std::uint32_t> entryKey;         // by entry: its key's number
  std::vector<std::vector<qsizetype>> entries; // by key number: its entries, in pack order
  // The keys whose folded form is ASCII, looked up by its bytes, so that ASCII candidates, most
  // of any build, are matched without being decoded.
  AsciiKeyTable asciiKeys;

  explicit PackIndex(const QList<PackEntry> &pack) {
    for (qsizetype e = 0; e < pack.size(); ++e) {
      const qsizetype section = sections.findOrAdd(CaseFolded(pack[e].section));
      const QString key = CaseFolded(pack[e].key);
      sectionKeys.findOrAdd(key, static_cast<std::uint32_t>(section));
      sectionOf.append(section);
      const auto number = static_cast<std::uint32_t>(keys.findOrAdd(key));
      entryKey.push_back(number);
      if (number == entries.size()) {
        entries.emplace_back();
        if (IsAscii(key))
          asciiKeys.add(key.toLatin1(), number);
      }
      entries[number].push_back(e);
    }
  }

  // True when section `section` has an entry keyed `folded` (folded already); a section of -1,
  // none of the pack, has none.
  bool sectionHas(qsizetype section, QStringView folded) const {
    return section >= 0 && sectionKeys.contains(folded, static_cast<std::uint32_t>(section));
  }

  // The number of the key that is the candidate `cut`, letter case aside, or -1.
  qsizetype keyOf(QByteArrayView cut) const {
    if (IsShortAscii(cut)) {
      if (!asciiKeys.mayHold(cut))
        return -1; // most candidates of a build end here
      char lower[256];
      std::uint64_t hash = AsciiKeyTable::kSeed;
      for (qsizetype i = 0; i < cut.size(); ++i) {
        lower[i] = AsciiKeyTable::Lower(cut[i]);
        hash = AsciiKeyTable::Step(hash, lower[i]);
      }
      return asciiKeys.find(QByteArrayView(lower, cut.size()), hash);
    }
    // Also a sign such as KELVIN SIGN, which folds to an ASCII letter.
    return keys.find(CaseFolded(DecodeUtf8(cut)));
  }
};

// The near texts in one class file of the entries `gone` (of the section named like it): the
// candidates that no entry of the section covers yet, most like each key.
std::vector<std::pair<qsizetype, Near>> NearTexts(const QByteArray &bytes,
                                                  const QList<qsizetype> &gone, qsizetype section,
                                                  const PackIndex &index) {
  std::vector<Candidate> uncovered;
  VisitCandidateCuts(bytes, [&](QByteArrayView cut) {
    QString text = DecodeUtf8(cut);
    QString folded = CaseFolded(text);
    if (!index.sectionHas(section, folded))
      uncovered.push_back({std::move(text), std::move(folded)});
  });
  std::vector<std::pair<qsizetype, Near>> found;
  if (uncovered.empty())
    return found;
  const WordingIndex wordings = IndexCandidates(uncovered);
  // Many gone entries of one class (a mod reworded a whole screen) are shared out among the
  // cores, which would otherwise wait for this one class file.
  constexpr qsizetype kKeysAStep = 128;
  const size_t steps = static_cast<size_t>((gone.size() + kKeysAStep - 1) / kKeysAStep);
  using Found = std::vector<std::pair<qsizetype, Near>>;
  ForEachInOrder<Found>(
      steps,
      [&](size_t step) {
        Found part;
        const qsizetype end = std::min(gone.size(), qsizetype(step + 1) * kKeysAStep);
        for (qsizetype g = qsizetype(step) * kKeysAStep; g < end; ++g) {
          const qsizetype e = gone[g];
          if (const auto best = wordings.nearest(index.keys.text(index.entryKey[e])))
            part.emplace_back(
                e, Near{best->distance, uncovered[static_cast<size_t>(best->candidate)].text});
        }
        return part;
      },
      [&found](size_t, Found &part) {
        std::move(part.begin(), part.end(), std::back_inserter(found));
      });
  return found;
}

// The number of the pack's section named like the file `name` (UTF-8), letter case aside, or -1.
// The usual ASCII names are folded on the stack: a build has thousands of them.
qsizetype SectionNamed(QByteArrayView name, const PackIndex &index) {
  if (!IsShortAscii(name))
    return index.sections.find(CaseFolded(DecodeUtf8(name)));
  char16_t folded[256];
  for (qsizetype i = 0; i < name.size(); ++i)
    folded[i] = static_cast<char16_t>(AsciiKeyTable::Lower(name[i]));
  return index.sections.find(QStringView(folded, name.size()));
}

// `keysOfNamed`: without the entries, still the keys of a class file named like a section, so
// that the worklist knows which entries apply (the few such files are scanned whole).
ClassFindings Examine(const QByteArray &bytes, const NativePath &path, const PackIndex &index,
                      const PackCheckOptions &options, bool keysOfNamed) {
  ClassFindings found;
  const QByteArrayView fileName = QByteArrayView(path).sliced(path.lastIndexOf('/') + 1);
  const qsizetype sectionNumber = SectionNamed(fileName, index);
  found.section = sectionNumber;

  bool anyCut = false;
  if (options.entries || (keysOfNamed && sectionNumber >= 0)) {
    VisitCandidateCuts(bytes, [&](QByteArrayView cut) {
      anyCut = true;
      if (const qsizetype key = index.keyOf(cut); key >= 0)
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
    QString text = DecodeUtf8(*cut);
    QString folded = CaseFolded(text);
    if (index.sectionHas(sectionNumber, folded))
      continue;
    const qsizetype known = listed.size();
    if (listed.findOrAdd(folded) < known)
      continue; // listed already
    if (found.worklist.isEmpty())
      section = DecodeUtf8(fileName);
    found.worklist.append({path, section, std::move(text), constant.shared, likelyRead});
    found.workKeys.push_back(index.keyOf(*cut));
  }
  return found;
}

} // namespace

bool NearText(const QString &key, const QList<QString> &candidates, QString *near) {
  std::vector<Candidate> folded;
  folded.reserve(static_cast<size_t>(candidates.size()));
  for (const QString &candidate : candidates)
    folded.push_back({candidate, CaseFolded(candidate)});
  const std::optional<NearMatch> best = IndexCandidates(folded).nearest(CaseFolded(key));
  if (best && near)
    *near = candidates[best->candidate];
  return best.has_value();
}

bool LikelyPlayerText(const QString &text) {
  // Formatting codes and placeholders are no words; what stays decides.
  static const QRegularExpression codes(
      QStringLiteral("§.|%(\\d+\\$)?[-#+ 0,(<]*\\d*(\\.\\d+)?[a-zA-Z%]|\\{\\d+[^}]*\\}"));
  // Most texts hold no code: they are looked at in place, not copied.
  QString replaced;
  QStringView rest = text;
  if (text.contains(u'§') || text.contains(u'%') || text.contains(u'{')) {
    replaced = text;
    replaced.replace(codes, QStringLiteral(" "));
    rest = replaced;
  }
  rest = rest.trimmed();

  bool letter = false;
  for (QChar c : rest) {
    if (!c.isLetter())
      continue;
    if (c.unicode() >= 0x80)
      return true; // Chinese, accented, Cyrillic: no code is written so
    letter = true;
  }
  if (!letter)
    return false; // numbers, symbols, bare placeholders
  if (rest.contains(u' '))
    return true; // words with blanks between them are read
  if (!rest[0].isUpper() && rest[0].isLetter())
    return false; // the common case of code: a lowercase name
  // One token: only a capitalised word (with hyphens or an apostrophe) is taken for a label,
  // once the punctuation around it is set aside. Lowercase words (property and tag names),
  // capitals only (enum constants), camel case, and anything with digits, "_", "$", ".", "/",
  // ":" or "\" (names, keys, paths, resource locations, versions) are code.
  static const QRegularExpression label(
      QStringLiteral("^[\"'(\\[<]*[A-Z][a-z]+(['’][a-z]+)?(-[A-Za-z][a-z]*)*[.,:;!?…\"')\\]>]*$"));
  // Most tokens of code hold a character the pattern has no place for: no need to ask it.
  static constexpr std::string_view kLabelCharacters = "\"'([<>)]-.,:;!?";
  for (QChar c : rest) {
    const char16_t u = c.unicode();
    const bool letter = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
    if (!letter && u != u'’' && u != u'…' &&
        (u >= 0x80 || kLabelCharacters.find(static_cast<char>(u)) == std::string_view::npos))
      return false;
  }
  return label.match(rest).hasMatch();
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The end of the format specifier or placeholder that begins at text[at] ("%" or "{"), or -1:
// the codes LikelyPlayerText sets aside, for ASCII text. Each part of their pattern stops at a
// character the next part cannot take, so a greedy walk finds the match the pattern finds.
qsizetype CodeEnd(QByteArrayView text, qsizetype at) {
  const auto in = [&text](qsizetype i, std::string_view set) {
    return i < text.size() && set.find(text[i]) != std::string_view::npos;
  };
  const auto digits = [&text](qsizetype i) {
    while (i < text.size() && IsDigit(text[i]))
      ++i;
    return i;
  };
  qsizetype i = at + 1;
  if (text[at] == '{') { // {0}, {1,number}
    if (digits(i) == i)
      return -1;
    const qsizetype close = text.indexOf('}', i);
    return close < 0 ? -1 : close + 1;
  }
  // %s, %1$s, %-5d, %.2f, %%
  if (const qsizetype end = digits(i); end > i && end < text.size() && text[end] == '$')
    i = end + 1;
  while (in(i, "-#+ 0,(<"))
    ++i;
  i = digits(i);
  if (i + 1 < text.size() && text[i] == '.' && IsDigit(text[i + 1]))
    i = digits(i + 1);
  const char conversion = i < text.size() ? text[i] : '\0';
  const bool letter =
      (conversion >= 'a' && conversion <= 'z') || (conversion >= 'A' && conversion <= 'Z');
  return letter || conversion == '%' ? i + 1 : -1;
}

} // namespace

bool LikelyPlayerText(QByteArrayView utf8) {
  // Texts other than ASCII go the long way, through the rule itself.
  if (!IsShortAscii(utf8))
    return LikelyPlayerText(DecodeUtf8(utf8));
  // Codes and placeholders become blanks, as the rule has them.
  char replaced[256];
  if (utf8.contains('%') || utf8.contains('{')) {
    qsizetype length = 0;
    for (qsizetype i = 0; i < utf8.size();) {
      const qsizetype end = utf8[i] == '%' || utf8[i] == '{' ? CodeEnd(utf8, i) : -1;
      replaced[length++] = end < 0 ? utf8[i] : ' ';
      i = end < 0 ? i + 1 : end;
    }
    utf8 = QByteArrayView(replaced, length);
  }
  const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  const auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
  const auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
  qsizetype from = 0, to = utf8.size();
  while (from < to && blank(utf8[from]))
    ++from;
  while (to > from && blank(utf8[to - 1]))
    --to;
  const QByteArrayView rest = utf8.sliced(from, to - from);
  if (std::none_of(rest.begin(), rest.end(), [&](char c) { return lower(c) || upper(c); }))
    return false;
  if (rest.contains(' '))
    return true;
  if (lower(rest[0]))
    return false;
  // The label pattern, ASCII part: ["'([<]* [A-Z][a-z]+ ('[a-z]+)? (-[A-Za-z][a-z]*)*
  // [.,:;!?"')\]>]*. No part can take a character the next one begins with, so a greedy walk
  // decides it.
  constexpr std::string_view kOpening = "\"'([<";
  constexpr std::string_view kClosing = ".,:;!?\"')]>";
  qsizetype i = 0;
  const auto take = [&](auto &&accepts) {
    const qsizetype start = i;
    while (i < rest.size() && accepts(rest[i]))
      ++i;
    return i - start;
  };
  take([&](char c) { return kOpening.find(c) != std::string_view::npos; });
  if (i == rest.size() || !upper(rest[i++]) || take(lower) == 0)
    return false;
  if (i + 1 < rest.size() && rest[i] == '\'' && lower(rest[i + 1])) {
    ++i;
    take(lower);
  }
  while (i + 1 < rest.size() && rest[i] == '-' && (lower(rest[i + 1]) || upper(rest[i + 1]))) {
    i += 2;
    take(lower);
  }
  take([&](char c) { return kClosing.find(c) != std::string_view::npos; });
  return i == rest.size();
}

namespace {

// Leaves out of the worklist the texts that moved entries carry: a moved entry is carried to
// every class file that holds its key, so a text of the worklist whose key an entry does not
// apply with has moved there. `applies` by entry when the entries were not checked, else empty;
// `workKeys` by worklist item.
void DropCarriedTexts(PackCheckResult &result, const PackIndex &index,
                      const std::vector<char> &applies, const std::vector<qsizetype> &workKeys) {
  std::vector<char> moved(index.entries.size());
  bool any = false;
  for (size_t e = 0; e < index.entryKey.size(); ++e) {
    const bool entryMoved =
        applies.empty() ? result.entries[static_cast<qsizetype>(e)].status == EntryStatus::Moved
                        : !applies[e];
    if (entryMoved) {
      moved[index.entryKey[e]] = 1;
      any = true;
    }
  }
  if (!any)
    return;
  QList<WorkItem> kept;
  kept.reserve(result.worklist.size());
  for (qsizetype i = 0; i < result.worklist.size(); ++i) {
    const qsizetype key = workKeys[static_cast<size_t>(i)];
    if (key < 0 || !moved[static_cast<size_t>(key)])
      kept.append(std::move(result.worklist[i]));
  }
  result.worklist = std::move(kept);
}

// The most room a thread keeps for reading class files between two of them.
constexpr qsizetype kKeptBuffer = qsizetype{1} << 20;

// The check of a pack read and indexed against a build listed.
PackCheckResult CheckListed(const QList<PackEntry> &pack, const PackIndex &index,
                            const BuildFiles &files, const PackCheckOptions &options) {
  PackCheckResult result;
  const qsizetype total = files.paths().size();
  result.classFiles = total;
  result.buildWarnings = files.warnings();
  result.unreadable = files.unreadable();
  result.buildProblem = files.problem();
  const auto cancelled = [&options] {
    return options.cancel && options.cancel->load(std::memory_order_relaxed);
  };

  if (options.entries) {
    result.entries.reserve(pack.size());
    for (const PackEntry &entry : pack)
      result.entries.append({entry, EntryStatus::Gone, {}, {}, false, {}});
  }
  // The translations' own checks need no build: they run beside the passes over it.
  std::thread problems;
  if (options.entries && options.problems)
    problems = std::thread([&result] {
      for (EntryCheck &check : result.entries)
        check.problems = EntryTranslationProblems(check.entry.key, check.entry.value);
    });
  struct JoinProblems {
    std::thread &thread;
    ~JoinProblems() {
      if (thread.joinable())
        thread.join();
    }
  } joinProblems{problems};

  // A build without class files has nothing to show early: its result comes at once.
  const bool twoPasses = options.entries && options.worklist && options.entriesChecked && total > 0;
  const qsizetype steps = twoPasses ? 2 * total : total;
  qsizetype done = 0;
  // By key number: the class files that have it, as numbers in listing order. An entry that
  // applies nowhere has moved to these.
  std::vector<std::vector<std::uint32_t>> keyFiles(options.entries ? index.entries.size() : 0);
  std::vector<qsizetype> sectionOf(static_cast<size_t>(total), -1); // by class file
  // Without the entries checked, what the worklist needs of them: by entry, whether a class file
  // named like its section holds its key.
  const bool keysOfNamed = options.worklist && !options.entries;
  std::vector<char> applies(keysOfNamed ? static_cast<size_t>(pack.size()) : 0);
  std::vector<qsizetype> workKeys; // by worklist item, as ClassFindings::workKeys

  // One pass over every class file, in listing order.
  const auto pass = [&](const PackCheckOptions &passOptions) {
    return ForEachInOrder<ClassFindings>(
        static_cast<size_t>(total),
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
          sectionOf[i] = found.section;
          for (std::uint32_t key : found.keys) {
            if (passOptions.entries)
              keyFiles[key].push_back(static_cast<std::uint32_t>(i));
            for (qsizetype e : index.entries[key])
              if (index.sectionOf[e] == found.section) {
                if (passOptions.entries)
                  result.entries[e].classes.append(path);
                else
                  applies[static_cast<size_t>(e)] = 1;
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
        cancelled);
  };

  PackCheckOptions first = options;
  first.worklist = options.worklist && !twoPasses;
  bool completed = pass(first);

  if (options.entries && completed) {
    QHash<qsizetype, QList<qsizetype>> goneBySection;
    for (qsizetype e = 0; e < result.entries.size(); ++e) {
      EntryCheck &check = result.entries[e];
      if (!check.classes.isEmpty()) {
        check.status = EntryStatus::Applies;
      } else if (const std::vector<std::uint32_t> &moved = keyFiles[index.entryKey[e]];
                 !moved.empty()) {
        // None of these is named like the entry's section, or the entry would apply.
        check.status = EntryStatus::Moved;
        check.classes.reserve(static_cast<qsizetype>(moved.size()));
        for (std::uint32_t file : moved)
          check.classes.append(files.paths()[file]);
      } else {
        goneBySection[index.sectionOf[e]].append(e);
      }
    }
    // Gone entries are few: the class files named like their sections are read once more for
    // their near texts, rather than every named class file compared with every entry.
    std::vector<size_t> named;
    for (qsizetype i = 0; options.nearTexts && i < total; ++i)
      if (goneBySection.contains(sectionOf[i]))
        named.push_back(static_cast<size_t>(i));
    using Nears = std::vector<std::pair<qsizetype, Near>>;
    std::vector<std::optional<Near>> nearest(static_cast<size_t>(pack.size()));
    completed = ForEachInOrder<Nears>(
        named.size(),
        [&](size_t n) {
          const qsizetype section = sectionOf[named[n]];
          return NearTexts(files.read(static_cast<qsizetype>(named[n])), goneBySection[section],
                           section, index);
        },
        [&](size_t, Nears &found) {
          for (auto &[e, near] : found)
            if (!nearest[e] || near.distance < nearest[e]->distance)
              nearest[e] = std::move(near);
        },
        cancelled);
    for (qsizetype e = 0; e < result.entries.size(); ++e)
      if (nearest[e]) {
        result.entries[e].near = nearest[e]->text;
        result.entries[e].hasNear = true;
      }
  }
  if (problems.joinable())
    problems.join();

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

PackCheckResult ReadAndCheckPack(const std::function<QList<PackEntry>()> &readPack,
                                 const NativePath &build, const PackCheckOptions &options) {
  // Listing a build and reading a pack take about as long as each other, and neither needs the
  // other: the build is listed on a thread of its own meanwhile.
  std::optional<BuildFiles> files;
  std::exception_ptr listingError;
  std::thread lister([&] {
    try {
      files.emplace(build);
    } catch (...) {
      listingError = std::current_exception();
    }
  });
  QList<PackEntry> pack;
  std::optional<PackIndex> index;
  try {
    pack = readPack();
    index.emplace(pack);
  } catch (...) {
    lister.join(); // the pack's error is told, whatever became of the build
    throw;
  }
  lister.join();
  if (listingError)
    std::rethrow_exception(listingError);
  return CheckListed(pack, *index, *files, options);
}

PackCheckResult CheckPack(const QList<PackEntry> &pack, const NativePath &build,
                          const PackCheckOptions &options) {
  return ReadAndCheckPack([&pack] { return pack; }, build, options);
}

} // namespace brenvik
