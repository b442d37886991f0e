// The recursive listing over POSIX directory streams, and the same listing of a jar's entries.
#include "folders/listing.h"

#include "platform/archive.h"
#include "platform/utf8.h"

#include <QHash>

#include <algorithm>
#include <dirent.h>
#include <memory>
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

// A jar's entries gathered into the folder tree that unpacking would make, so that it is
// walked as Collector walks a folder on disk.
struct ArchiveFolder {
  std::vector<Entry> files;                        // name: the full entry name, for the path
  std::vector<Entry> folders;                      // name: the folder's own name
  std::vector<std::unique_ptr<ArchiveFolder>> sub; // parallel to `folders`
  QHash<NativePath, std::size_t> at;               // own name -> place in `folders`

  ArchiveFolder &folder(const NativePath &name) {
    const auto found = at.constFind(name);
    if (found != at.constEnd())
      return *sub[*found];
    at.insert(name, sub.size());
    folders.push_back({UpperKey(DecodeUtf8(name)), name});
    return *sub.emplace_back(std::make_unique<ArchiveFolder>());
  }

  void appendTo(FileList &out, const NativePath &prefix) {
    std::sort(files.begin(), files.end(), EntryLess);
    for (const Entry &f : files)
      out.append(prefix + f.name);
    std::vector<std::size_t> order(folders.size());
    for (std::size_t i = 0; i < order.size(); ++i)
      order[i] = i;
    std::sort(order.begin(), order.end(),
              [this](std::size_t a, std::size_t b) { return EntryLess(folders[a], folders[b]); });
    for (const std::size_t i : order)
      sub[i]->appendTo(out, prefix);
  }
};

QString FileNameOf(const NativePath &path) { return DecodeUtf8(FileNamePart(path)); }

FileList ListArchive(const NativePath &archive, const QString &pattern) {
  ArchiveFolder root;
  // Jars keep a folder's entries together, so the previous entry's folder is usually the next's.
  QByteArrayView lastFolderPart;
  ArchiveFolder *lastFolder = nullptr;
  for (const NativePath &name : ArchiveEntryNames(archive)) {
    const qsizetype lastSlash = name.lastIndexOf('/');
    const QByteArrayView folderPart(name.constData(), lastSlash + 1);
    ArchiveFolder *folder = lastFolder;
    if (!folder || folderPart != lastFolderPart) {
      folder = &root;
      for (qsizetype from = 0, slash; folder && from <= lastSlash; from = slash + 1) {
        slash = name.indexOf('/', from);
        if (slash == from)
          continue; // "a//b" unpacks to a/b
        folder = name[from] == '.' ? nullptr : &folder->folder(name.sliced(from, slash - from));
      }
      lastFolderPart = folderPart;
      lastFolder = folder;
    }
    if (!folder || lastSlash + 1 == name.size() || name[lastSlash + 1] == '.')
      continue; // hidden, or below a hidden folder
    const QString file = DecodeUtf8(name.sliced(lastSlash + 1));
    if (MatchesPattern(file, pattern))
      folder->files.push_back({UpperKey(file), name});
  }
  FileList out;
  out.reserve(static_cast<qsizetype>(1024));
  root.appendTo(out, archive + kEntrySeparator);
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
  if (!folder.isEmpty() && ::stat(folder.constData(), &st) == 0 && S_ISREG(st.st_mode)) {
    // Mods ship as .jar (old ones as .zip); any other file is no build and lists nothing.
    if (!MatchesPattern(FileNameOf(folder), QStringLiteral("*.jar")) &&
        !MatchesPattern(FileNameOf(folder), QStringLiteral("*.zip")))
      return {};
    return ListArchive(folder, QString::fromLatin1(kClassPattern));
  }
  NativePath mask = folder;
  if (!mask.endsWith('/'))
    mask += '/';
  return FindFilesRecursive(mask + kClassPattern);
}

} // namespace brenvik
