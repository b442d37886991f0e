// The pack check: each class file of the build read once, its candidates matched against the
// pack's keys, its literals against the sections named like it.
#include "packcheck/pack_check.h"

#include "classfile/class_file.h"
#include "extract/scanner.h"
#include "packcheck/build_files.h"
#include "platform/parallel.h"
#include "platform/utf8.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace brenvik {
namespace {

// Levenshtein distance of two case-folded texts, or nothing once it must exceed `limit`.
std::optional<int> BoundedDistance(QStringView a, QStringView b, int limit) {
  if (a.size() < b.size())
    std::swap(a, b);
  if (a.size() - b.size() > limit)
    return std::nullopt;
  std::vector<int> row(static_cast<size_t>(b.size()) + 1);
  for (size_t j = 0; j < row.size(); ++j)
    row[j] = static_cast<int>(j);
  for (qsizetype i = 1; i <= a.size(); ++i) {
    int diagonal = row[0];
    row[0] = static_cast<int>(i);
    int best = row[0];
    for (qsizetype j = 1; j <= b.size(); ++j) {
      const int above = row[j];
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
      best = std::min(best, row[j]);
    }
    if (best > limit)
      return std::nullopt; // every path through this row costs more already
  }
  const int distance = row.back();
  return distance <= limit ? std::optional<int>(distance) : std::nullopt;
}

// The distance of a near text, or nothing when `candidate` is not near `key` (both folded).
std::optional<int> NearDistance(QStringView key, QStringView candidate) {
  if (key == candidate)
    return std::nullopt;
  const qsizetype longer = std::max(key.size(), candidate.size());
  const qsizetype shorter = std::min(key.size(), candidate.size());
  // At most a third of the longer text changed, and never the whole of the shorter one.
  const int limit = static_cast<int>(std::min<qsizetype>(longer / 3, shorter - 1));
  if (limit < 0)
    return std::nullopt;
  return BoundedDistance(key, candidate, limit);
}

struct Near {
  int distance;
  QString text;
};

struct Candidate {
  qsizetype offset; // of its cut in the class file
  QString text;
  QString folded;
};

// What one class file gives the check: computed on any thread, consumed in listing order.
struct ClassFindings {
  std::vector<qsizetype> matched; // entries whose key is a candidate here
  QList<WorkItem> worklist;
  bool notAClassFile = false;
};

// True for at most 256 bytes, all ASCII; looked at eight at a time.
bool IsAsciiBytes(QByteArrayView bytes) {
  if (bytes.size() > 256)
    return false;
  qsizetype i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    if (word & 0x8080808080808080ull)
      return false;
  }
  for (; i < bytes.size(); ++i)
    if (static_cast<unsigned char>(bytes[i]) >= 0x80)
      return false;
  return true;
}

bool IsAscii(QStringView text) {
  for (QChar c : text)
    if (c.unicode() >= 0x80)
      return false;
  return true;
}

// Folded ASCII keys and their entries, in an open-addressed table with a hash that the caller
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
  // False when no key has the length, first and last letter of `bytes` (ASCII, at most 256
  // bytes): a look at one bit, that spares nearly every candidate the hash and the probe.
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

  void add(const QByteArray &key, qsizetype entry) {
    const auto found = byKey_.constFind(key);
    if (found != byKey_.cend()) {
      keys_[*found].entries.append(entry);
      return;
    }
    byKey_.insert(key, keys_.size());
    keys_.push_back({Hash(key), key, {entry}});
  }
  // Builds the table once every key is added.
  void index() {
    filter_.assign(kFilterBits / 64, 0);
    for (const Key &k : keys_)
      if (k.bytes.size() <= 256) {
        const size_t bit = Tag(k.bytes);
        filter_[bit / 64] |= std::uint64_t{1} << (bit % 64);
      }
    size_t size = 16;
    while (size < keys_.size() * 2)
      size *= 2;
    slots_.assign(size, -1);
    for (size_t k = 0; k < keys_.size(); ++k) {
      size_t slot = keys_[k].hash & (size - 1);
      while (slots_[slot] >= 0)
        slot = (slot + 1) & (size - 1);
      slots_[slot] = static_cast<std::int32_t>(k);
    }
  }
  const QList<qsizetype> *find(QByteArrayView key, std::uint64_t hash) const {
    const size_t mask = slots_.size() - 1;
    for (size_t slot = hash & mask; slots_[slot] >= 0; slot = (slot + 1) & mask) {
      const Key &k = keys_[static_cast<size_t>(slots_[slot])];
      if (k.hash == hash && k.bytes == key)
        return &k.entries;
    }
    return nullptr;
  }
  const QList<qsizetype> *find(QByteArrayView key) const { return find(key, Hash(key)); }

private:
  static constexpr size_t kFilterBits = 1 << 16;
  static size_t Tag(QByteArrayView bytes) {
    if (bytes.isEmpty())
      return 0;
    const size_t first = static_cast<unsigned char>(Lower(bytes.front()));
    const size_t last = static_cast<unsigned char>(Lower(bytes.back()));
    return (static_cast<size_t>(bytes.size()) * 0x9E37 + first * 0x1F3 + last * 0x7) &
           (kFilterBits - 1);
  }
  struct Key {
    std::uint64_t hash;
    QByteArray bytes;
    QList<qsizetype> entries;
  };
  std::vector<Key> keys_;
  QHash<QByteArray, size_t> byKey_; // while keys are added
  std::vector<std::int32_t> slots_;
  std::vector<std::uint64_t> filter_;
};

// The pack, indexed for the lookups of every class file; read-only while the check runs.
struct PackIndex {
  QList<QString> foldedKeys;              // by entry
  QList<qsizetype> sectionOf;             // by entry
  QHash<QString, qsizetype> sections;     // folded name -> section number
  QList<QList<qsizetype>> sectionEntries; // by section, in pack order
  QList<QSet<QString>> sectionKeys;       // by section: folded keys
  // Folded key -> entries, in pack order. Keys whose folded form is ASCII are looked up by its
  // bytes, so that ASCII candidates, most of any build, are matched without being decoded.
  AsciiKeyTable asciiKeyEntries;
  QHash<QString, QList<qsizetype>> keyEntries;

  explicit PackIndex(const QList<PackEntry> &pack) {
    for (qsizetype e = 0; e < pack.size(); ++e) {
      const QString section = pack[e].section.toCaseFolded();
      auto found = sections.constFind(section);
      if (found == sections.cend()) {
        found = sections.insert(section, sectionEntries.size());
        sectionEntries.append(QList<qsizetype>());
        sectionKeys.append(QSet<QString>());
      }
      const QString key = pack[e].key.toCaseFolded();
      foldedKeys.append(key);
      sectionOf.append(*found);
      sectionEntries[*found].append(e);
      sectionKeys[*found].insert(key);
      if (IsAscii(key))
        asciiKeyEntries.add(key.toLatin1(), e);
      else
        keyEntries[key].append(e);
    }
    asciiKeyEntries.index();
  }

  // The entries whose key is the candidate `cut`, letter case aside; null for none.
  const QList<qsizetype> *entriesOf(QByteArrayView cut) const {
    if (IsAsciiBytes(cut)) {
      if (!asciiKeyEntries.mayHold(cut))
        return nullptr; // most candidates of a build end here
      char lower[256];
      std::uint64_t hash = AsciiKeyTable::kSeed;
      for (qsizetype i = 0; i < cut.size(); ++i) {
        lower[i] = AsciiKeyTable::Lower(cut[i]);
        hash = AsciiKeyTable::Step(hash, lower[i]);
      }
      return asciiKeyEntries.find(QByteArrayView(lower, cut.size()), hash);
    }
    const QString folded = DecodeUtf8(cut).toCaseFolded();
    if (IsAscii(folded)) // a sign such as KELVIN SIGN folds to an ASCII letter
      return asciiKeyEntries.find(folded.toLatin1());
    const auto found = keyEntries.constFind(folded);
    return found == keyEntries.cend() ? nullptr : &*found;
  }
};

Candidate Decoded(QByteArrayView cut, const QByteArray &bytes) {
  QString text = DecodeUtf8(cut);
  QString folded = text.toCaseFolded();
  return {cut.data() - bytes.constData(), std::move(text), std::move(folded)};
}

// The near texts in one class file of the entries `gone` (of the section named like it): the
// candidates that no entry of the section covers yet, most like each key.
std::vector<std::pair<qsizetype, Near>> NearTexts(const QByteArray &bytes,
                                                  const QList<qsizetype> &gone,
                                                  const QSet<QString> &sectionKeys,
                                                  const PackIndex &index) {
  std::vector<Candidate> uncovered;
  VisitCandidateCuts(bytes, [&](QByteArrayView cut) {
    Candidate c = Decoded(cut, bytes);
    if (!sectionKeys.contains(c.folded))
      uncovered.push_back(std::move(c));
  });
  std::vector<std::pair<qsizetype, Near>> found;
  for (qsizetype e : gone) {
    std::optional<Near> best;
    for (const Candidate &c : uncovered) {
      const std::optional<int> distance = NearDistance(index.foldedKeys[e], c.folded);
      if (distance && (!best || *distance < best->distance))
        best = Near{*distance, c.text};
    }
    if (best)
      found.emplace_back(e, std::move(*best));
  }
  return found;
}

ClassFindings Examine(const QByteArray &bytes, const NativePath &path, const PackIndex &index,
                      const PackCheckOptions &options) {
  ClassFindings found;
  const QString section = DecodeUtf8(FileNamePart(path));
  const qsizetype sectionNumber = index.sections.value(section.toCaseFolded(), -1);

  std::vector<QByteArrayView> cuts;
  VisitCandidateCuts(bytes, [&cuts](QByteArrayView cut) { cuts.push_back(cut); });

  if (options.entries) {
    std::vector<const QList<qsizetype> *> seen; // one list per folded key
    for (QByteArrayView cut : cuts) {
      const QList<qsizetype> *entries = index.entriesOf(cut);
      if (!entries || std::find(seen.begin(), seen.end(), entries) != seen.end())
        continue;
      seen.push_back(entries);
      found.matched.insert(found.matched.end(), entries->cbegin(), entries->cend());
    }
  }

  if (options.worklist && !cuts.empty()) {
    const std::optional<ClassFileConstants> constants = ReadClassFileConstants(bytes, false);
    if (!constants) {
      found.notAClassFile = true;
      return found;
    }
    // Literals that the scanner also yields, found by the place of their text in the file:
    // cuts and constants both stand in file order.
    const QSet<QString> noKeys;
    const QSet<QString> &keys = sectionNumber >= 0 ? index.sectionKeys[sectionNumber] : noKeys;
    QSet<QString> listed;
    auto cut = cuts.cbegin();
    for (const Utf8Constant &constant : constants->utf8) {
      if (!constant.literal)
        continue;
      while (cut != cuts.cend() && cut->data() - bytes.constData() < constant.offset)
        ++cut;
      if (cut == cuts.cend())
        break;
      if (cut->data() - bytes.constData() != constant.offset)
        continue;
      QString text = DecodeUtf8(*cut);
      if (!options.allLiterals && !LikelyPlayerText(text))
        continue; // first, as it leaves out most literals of a build
      QString folded = text.toCaseFolded();
      if (keys.contains(folded) || listed.contains(folded))
        continue;
      listed.insert(std::move(folded));
      found.worklist.append({path, section, std::move(text), constant.shared});
    }
  }
  return found;
}

} // namespace

bool NearText(const QString &key, const QList<QString> &candidates, QString *near) {
  const QString folded = key.toCaseFolded();
  std::optional<Near> best;
  for (const QString &candidate : candidates) {
    const std::optional<int> distance = NearDistance(folded, candidate.toCaseFolded());
    if (distance && (!best || *distance < best->distance))
      best = Near{*distance, candidate};
  }
  if (best && near)
    *near = best->text;
  return best.has_value();
}

bool LikelyPlayerText(const QString &text) {
  // Formatting codes and placeholders are no words; what stays decides.
  static const QRegularExpression codes(
      QStringLiteral("§.|%(\\d+\\$)?[-#+ 0,(<]*\\d*(\\.\\d+)?[a-zA-Z%]|\\{\\d+[^}]*\\}"));
  QString rest = text;
  if (text.contains(u'§') || text.contains(u'%') || text.contains(u'{'))
    rest.replace(codes, QStringLiteral(" "));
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
  return label.match(rest).hasMatch();
}

PackCheckResult CheckPack(const QList<PackEntry> &pack, const NativePath &build,
                          const PackCheckOptions &options) {
  PackCheckResult result;
  const BuildFiles files(build);
  const PackIndex index(pack);
  const qsizetype total = files.paths().size();
  result.classFiles = total;

  std::vector<std::optional<Near>> nearest(static_cast<size_t>(pack.size()));
  result.entries.reserve(pack.size());
  for (const PackEntry &entry : pack)
    result.entries.append({entry, EntryStatus::Gone, {}, {}, false, {}});
  QList<QList<NativePath>> elsewhere(pack.size()); // class files with the key, other names

  std::vector<qsizetype> sectionOf(static_cast<size_t>(total), -1); // by class file
  qsizetype done = 0;
  const bool completed = ForEachInOrder<ClassFindings>(
      static_cast<size_t>(total),
      [&](size_t i) {
        const QByteArray bytes = files.read(static_cast<qsizetype>(i));
        return Examine(bytes, files.paths()[i], index, options);
      },
      [&](size_t i, ClassFindings &found) {
        const NativePath &path = files.paths()[i];
        const qsizetype sectionNumber =
            index.sections.value(DecodeUtf8(FileNamePart(path)).toCaseFolded(), -1);
        sectionOf[i] = sectionNumber;
        for (qsizetype e : found.matched) {
          if (index.sectionOf[e] == sectionNumber)
            result.entries[e].classes.append(path);
          else
            elsewhere[e].append(path);
        }
        if (found.notAClassFile)
          result.notClassFiles.append(path);
        result.worklist.append(std::move(found.worklist));
        ++done;
        if (options.progress)
          options.progress(done, total);
      },
      [&options] { return options.cancel && options.cancel->load(std::memory_order_relaxed); });
  result.cancelled = !completed;

  QHash<qsizetype, QList<qsizetype>> goneBySection;
  for (qsizetype e = 0; e < result.entries.size(); ++e) {
    EntryCheck &check = result.entries[e];
    check.problems = CheckTranslation(check.entry.key, check.entry.value);
    if (!check.classes.isEmpty()) {
      check.status = EntryStatus::Applies;
    } else if (!elsewhere[e].isEmpty()) {
      check.status = EntryStatus::Moved;
      check.classes = std::move(elsewhere[e]);
    } else {
      goneBySection[index.sectionOf[e]].append(e);
    }
  }
  // Gone entries are few: the class files named like their sections are read once more for
  // their near texts, rather than every named class file compared with every entry.
  std::vector<size_t> named;
  for (qsizetype i = 0; completed && options.entries && i < total; ++i)
    if (goneBySection.contains(sectionOf[i]))
      named.push_back(static_cast<size_t>(i));
  using Nears = std::vector<std::pair<qsizetype, Near>>;
  ForEachInOrder<Nears>(
      named.size(),
      [&](size_t n) {
        const qsizetype section = sectionOf[named[n]];
        return NearTexts(files.read(static_cast<qsizetype>(named[n])), goneBySection[section],
                         index.sectionKeys[section], index);
      },
      [&](size_t, Nears &found) {
        for (auto &[e, near] : found)
          if (!nearest[e] || near.distance < nearest[e]->distance)
            nearest[e] = std::move(near);
      },
      [&options] { return options.cancel && options.cancel->load(std::memory_order_relaxed); });
  for (qsizetype e = 0; e < result.entries.size(); ++e)
    if (nearest[e]) {
      result.entries[e].near = nearest[e]->text;
      result.entries[e].hasNear = true;
    }
  if (!options.entries)
    result.entries.clear();
  return result;
}

} // namespace brenvik
