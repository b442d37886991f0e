// The recursive listing over POSIX directory streams, and the same listing of a jar's entries.
#include "folders/listing.h"

#include "platform/archive.h"
#include "platform/utf8.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace brenvik {
namespace {

// The upper-cased UTF-16 form used as a sort key: each code unit on its own, as NTFS does.
QString UpperKey(const QString &name) {
  QString key = name;
  for (QChar &c : key)
    c = QChar(QChar::toUpper(c.unicode()));
  return key;
}

struct Entry {
  QString key;     // upper-cased display name
  NativePath name; // raw name for the path
};

// Orders by UTF-16 code units (not code points: a surrogate sorts below U+E000..U+FFFF).
int CompareUnits(const QString &a, const QString &b) {
  const auto *pa = reinterpret_cast<const char16_t *>(a.constData());
  const auto *pb = reinterpret_cast<const char16_t *>(b.constData());
  const auto [ia, ib] = std::mismatch(pa, pa + a.size(), pb, pb + b.size());
  if (ia != pa + a.size() && ib != pb + b.size())
    return *ia < *ib ? -1 : 1;
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

bool EntryLess(const Entry &a, const Entry &b) {
  const int order = CompareUnits(a.key, b.key);
  // Names equal after upper-casing only happen on case-sensitive file systems: keep them stable.
  return order != 0 ? order < 0 : a.name < b.name;
}

class Collector {
public:
  Collector(QString pattern, FileList &out) : pattern_(std::move(pattern)), out_(out) {}

  void collect(const NativePath &folder) {
    DIR *dir = ::opendir(folder.isEmpty() ? "." : folder.constData());
    if (!dir)
      return; // a folder that cannot be read is skipped without a message
    struct stat self;
    if (::fstat(::dirfd(dir), &self) != 0 || onPath(self)) {
      ::closedir(dir);
      return;
    }
    std::vector<Entry> files;
    std::vector<Entry> folders;
    while (const dirent *d = ::readdir(dir)) {
      if (d->d_name[0] == '.')
        continue; // hidden, and "." and ".."
      const NativePath name(d->d_name);
      unsigned char type = d->d_type;
      if (type == DT_LNK || type == DT_UNKNOWN) {
        struct stat st;
        if (::stat((folder + name).constData(), &st) != 0)
          continue; // a dangling link names nothing to list
        type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
      }
      if (type == DT_DIR) {
        folders.push_back({UpperKey(DecodeUtf8(name)), name});
      } else if (type == DT_REG) {
        const QString display = DecodeUtf8(name);
        if (MatchesPattern(display, pattern_))
          files.push_back({UpperKey(display), name});
      }
    }
    ::closedir(dir);

    std::sort(files.begin(), files.end(), EntryLess);
    std::sort(folders.begin(), folders.end(), EntryLess);
    for (const Entry &f : files)
      out_.append(folder + f.name);
    path_.push_back({self.st_dev, self.st_ino});
    for (const Entry &f : folders)
      collect(folder + f.name + '/');
    path_.pop_back();
  }

private:
  bool onPath(const struct stat &st) const {
    return std::find(path_.begin(), path_.end(), std::pair{st.st_dev, st.st_ino}) != path_.end();
  }

  QString pattern_;
  FileList &out_;
  std::vector<std::pair<dev_t, ino_t>> path_; // the folders from the root of the listing down
};

// One class entry of a jar with the sort key of each part of its name, so that sorting the
// entries as sequences of parts gives the order of the unpacked tree: at the first part where
// two entries part, a file (the last part) comes before a folder, and two files or two folders
// go by EntryLess.
struct ArchiveItem {
  std::vector<Entry> parts;
  NativePath name;
};

bool ArchiveItemLess(const ArchiveItem &a, const ArchiveItem &b) {
  const std::size_t common = std::min(a.parts.size(), b.parts.size());
  for (std::size_t i = 0; i < common; ++i) {
    const bool fileA = i + 1 == a.parts.size();
    const bool fileB = i + 1 == b.parts.size();
    if (fileA != fileB)
      return fileA;
    if (EntryLess(a.parts[i], b.parts[i]))
      return true;
    if (EntryLess(b.parts[i], a.parts[i]))
      return false;
  }
  return a.parts.size() < b.parts.size();
}

FileList ListArchive(const NativePath &archive, const QString &pattern) {
  std::vector<ArchiveItem> items;
  for (const NativePath &name : ArchiveEntryNames(archive)) {
    ArchiveItem item{{}, name};
    bool hidden = false;
    for (const QByteArray &part : name.split('/')) {
      if (part.isEmpty())
        continue; // "a//b" unpacks to a/b
      if (part.startsWith('.')) {
        hidden = true;
        break;
      }
      item.parts.push_back({UpperKey(DecodeUtf8(part)), part});
    }
    if (hidden || item.parts.empty() ||
        !MatchesPattern(DecodeUtf8(item.parts.back().name), pattern))
      continue;
    items.push_back(std::move(item));
  }
  std::sort(items.begin(), items.end(), ArchiveItemLess);
  FileList out;
  out.reserve(static_cast<qsizetype>(items.size()));
  for (const ArchiveItem &item : items)
    out.append(archive + kEntrySeparator + item.name);
  return out;
}

} // namespace

bool MatchesPattern(const QString &name, const QString &pattern) {
  // Iterative wildcard match with one backtrack point for the last `*`.
  qsizetype n = 0, p = 0, starP = -1, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == u'*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() &&
               (pattern[p] == u'?' || QChar::toCaseFolded(pattern[p].unicode()) ==
                                          QChar::toCaseFolded(name[n].unicode()))) {
      ++n;
      ++p;
    } else if (starP >= 0) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*')
    ++p;
  return p == pattern.size();
}

bool NameLess(const QString &a, const QString &b) {
  return CompareUnits(UpperKey(a), UpperKey(b)) < 0;
}

FileList FindFilesRecursive(const NativePath &maskPath, int attributes) {
  Q_UNUSED(attributes);
  const qsizetype split = maskPath.lastIndexOf('/');
  const NativePath folder = maskPath.left(split + 1);
  FileList out;
  Collector(DecodeUtf8(maskPath.mid(split + 1)), out).collect(folder);
  return out;
}

FileList ListClassFiles(const NativePath &folder) {
  struct stat st;
  if (!folder.isEmpty() && ::stat(folder.constData(), &st) == 0 && S_ISREG(st.st_mode))
    return ListArchive(folder, QString::fromLatin1(kClassPattern));
  NativePath mask = folder;
  if (!mask.endsWith('/'))
    mask += '/';
  return FindFilesRecursive(mask + kClassPattern);
}

} // namespace brenvik
