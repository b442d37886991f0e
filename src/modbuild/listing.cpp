// The recursive listing of a folder tree, and the same listing of a jar's entries.
#include "modbuild/listing.h"

#include "jar/jar.h"
#include "platform/folder_reader.h"
#include "platform/utf8.h"

#include <QHash>

#include <algorithm>
#include <functional>
#include <memory>
#include <string_view>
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

char16_t AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }

// A name to sort. Most names are ASCII: their key is their bytes upper-cased, made as the
// sort goes rather than stored, so that listing a wide folder allocates one string per name.
struct Entry {
  NativePath name;      // the raw name (for a jar, the whole entry name), for the path
  QString key;          // the upper-cased UTF-16 name, unless `ascii`
  bool ascii = false;   // the key is `name` from `from` on, with its letters upper-cased
  qsizetype from = 0;   // where the own name begins in `name` (a jar entry's file name part)
  qsizetype place = -1; // a jar entry's place in its jar
  bool jar = false;     // a nested jar, listed as a folder of its name

  qsizetype length() const { return ascii ? name.size() - from : key.size(); }
  char16_t unit(qsizetype i) const { return ascii ? AsciiUpper(name[from + i]) : key[i].unicode(); }
};

// An entry keyed by `display`, the name as text.
Entry KeyedEntry(NativePath name, const QString &display) {
  return {std::move(name), UpperKey(display), false};
}

// An entry whose own name is `name` from `from` on: a name on disk, or a jar entry's file part.
Entry NamedEntry(NativePath name, qsizetype from = 0) {
  const QByteArrayView own = QByteArrayView(name).sliced(from);
  if (IsAscii(own))
    return {std::move(name), {}, true, from};
  const QString display = DecodeUtf8(own);
  return KeyedEntry(std::move(name), display);
}

// Orders by UTF-16 code units (not code points: a surrogate sorts below U+E000..U+FFFF).
int CompareUnits(const Entry &a, const Entry &b) {
  const qsizetype common = std::min(a.length(), b.length());
  for (qsizetype i = 0; i < common; ++i) {
    const char16_t ua = a.unit(i), ub = b.unit(i);
    if (ua != ub)
      return ua < ub ? -1 : 1;
  }
  return a.length() == b.length() ? 0 : a.length() < b.length() ? -1 : 1;
}

bool EntryLess(const Entry &a, const Entry &b) {
  const int order = CompareUnits(a, b);
  // Names equal after upper-casing only happen on case-sensitive file systems: keep them stable.
  return order != 0 ? order < 0 : a.name < b.name;
}

// The wildcard pattern of a listing, with a quick test for the usual "*.class".
class NameFilter {
public:
  explicit NameFilter(QString pattern) : pattern_(std::move(pattern)) {
    const QStringView rest = QStringView(pattern_).mid(1);
    suffixOnly_ = pattern_.startsWith(u'*') && !rest.contains(u'*') && !rest.contains(u'?') &&
                  IsAscii(rest.toUtf8());
    if (suffixOnly_)
      suffix_ = rest.toUtf8();
  }

  bool matches(QByteArrayView name, bool ascii) const {
    if (suffixOnly_ && ascii)
      return name.size() >= suffix_.size() &&
             name.last(suffix_.size()).compare(suffix_, Qt::CaseInsensitive) == 0;
    return MatchesPattern(DecodeUtf8(name), pattern_);
  }

private:
  QString pattern_;
  QByteArray suffix_;
  bool suffixOnly_ = false;
};

// The folders, below the root of a build, whose jars are nested builds.
constexpr std::string_view kNestedJarFolders[] = {"META-INF/jars/", "META-INF/jarjar/"};

bool IsNestedJarFolder(QByteArrayView folder) {
  for (const std::string_view nested : kNestedJarFolders)
    if (folder == QByteArrayView(nested.data(), static_cast<qsizetype>(nested.size())))
      return true;
  return false;
}

bool IsJarFileName(QByteArrayView name) {
  return name.size() > 4 && name.last(4).compare(".jar", Qt::CaseInsensitive) == 0;
}

class Collector {
public:
  Collector(QString pattern, FileList &out, const std::function<void(const NativePath &)> &nested,
            std::vector<UnreadableFolder> *unreadable = nullptr)
      : filter_(std::move(pattern)), out_(out), nested_(nested), unreadable_(unreadable) {}

  // Lists `folder` (a path ending in "/", or empty for the current folder).
  void collect(const NativePath &folder) {
    root_ = folder;
    FolderReader reader(folder);
    collect(reader, folder);
  }

private:
  // Lists the folder open in `reader` at `folder`.
  void collect(FolderReader &reader, const NativePath &folder) {
    if (!reader.isOpen()) {
      // Skipped here; whoever asked is told which, and why.
      if (unreadable_)
        unreadable_->push_back({folder, reader.error()});
      return;
    }
    if (onPath(reader.identity()))
      return;
    std::vector<Entry> files;
    std::vector<Entry> folders;
    const bool jarsNested =
        nested_ && IsNestedJarFolder(QByteArrayView(folder).sliced(root_.size()));
    FolderEntry found;
    while (reader.next(found)) {
      if (found.hidden)
        continue;
      if (found.kind == FileStatus::Kind::Folder) {
        folders.push_back(NamedEntry(std::move(found.name)));
      } else if (found.kind == FileStatus::Kind::File) {
        Entry entry = NamedEntry(std::move(found.name));
        if (jarsNested && IsJarFileName(entry.name)) {
          entry.jar = true;
          folders.push_back(std::move(entry));
        } else if (filter_.matches(entry.name, entry.ascii)) {
          files.push_back(std::move(entry));
        }
      }
    }

    if (reader.error() != 0 && unreadable_)
      unreadable_->push_back({folder, reader.error()}); // read only in part
    std::sort(files.begin(), files.end(), EntryLess);
    std::sort(folders.begin(), folders.end(), EntryLess);
    for (const Entry &f : files)
      out_.append(folder + f.name);
    path_.push_back({reader.identity().device, reader.identity().node});
    for (const Entry &f : folders) {
      if (f.jar) {
        nested_(folder + f.name);
      } else {
        const NativePath sub = folder + f.name + '/';
        FolderReader subReader(reader, f.name, sub);
        collect(subReader, sub);
      }
    }
    path_.pop_back();
  }

  bool onPath(const FileStatus &folder) const {
    return std::find(path_.begin(), path_.end(), std::pair{folder.device, folder.node}) !=
           path_.end();
  }

  NameFilter filter_;
  FileList &out_;
  const std::function<void(const NativePath &)> &nested_;
  std::vector<UnreadableFolder> *unreadable_;
  NativePath root_;
  // The folders from the root of the listing down, by device and node.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> path_;
};

// A jar's entries gathered into the folder tree that unpacking would make, so that it is
// walked as Collector walks a folder on disk.
struct ArchiveFolder {
  std::vector<Entry> files;                        // name: the full entry name, for the path
  std::vector<Entry> folders;                      // name: the folder's own name
  std::vector<std::unique_ptr<ArchiveFolder>> sub; // parallel to `folders`
  QHash<NativePath, std::size_t> at;               // own name -> place in `folders`
  qsizetype jar = -1; // the place of the nested jar listed as this folder

  // A nested jar, listed as a folder of its own name.
  void nestedJar(Entry entry) {
    sub.emplace_back(std::make_unique<ArchiveFolder>())->jar = entry.place;
    folders.push_back(std::move(entry));
  }

  ArchiveFolder &folder(const NativePath &name) {
    const auto found = at.constFind(name);
    if (found != at.constEnd())
      return *sub[*found];
    at.insert(name, sub.size());
    folders.push_back(NamedEntry(name));
    return *sub.emplace_back(std::make_unique<ArchiveFolder>());
  }

  void appendTo(std::vector<JarListItem> &out) {
    if (jar >= 0) {
      out.push_back({jar, true});
      return;
    }
    std::sort(files.begin(), files.end(), EntryLess);
    for (const Entry &f : files)
      out.push_back({f.place, false});
    std::vector<std::size_t> order(folders.size());
    for (std::size_t i = 0; i < order.size(); ++i)
      order[i] = i;
    std::sort(order.begin(), order.end(),
              [this](std::size_t a, std::size_t b) { return EntryLess(folders[a], folders[b]); });
    for (const std::size_t i : order)
      sub[i]->appendTo(out);
  }
};

} // namespace

bool IsNestedJar(QByteArrayView entry) {
  const qsizetype slash = entry.lastIndexOf('/');
  return IsNestedJarFolder(entry.first(slash + 1)) && IsJarFileName(entry.sliced(slash + 1)) &&
         entry[slash + 1] != '.';
}

std::vector<JarListItem> ListJarClasses(const Jar &jar, std::vector<qsizetype> *links) {
  const NameFilter filter(QString::fromLatin1(kClassPattern));
  ArchiveFolder root;
  // Jars keep a folder's entries together, so the previous entry's folder is usually the next's.
  QByteArrayView lastFolderPart;
  ArchiveFolder *lastFolder = nullptr;
  for (qsizetype place = 0; place < jar.size(); ++place) {
    // The jar's own bytes, not copied: the entries made from it live no longer than the listing.
    const QByteArrayView view = jar.name(place);
    const NativePath name = NativePath::fromRawData(view.data(), view.size());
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
    Entry entry = NamedEntry(name, lastSlash + 1);
    entry.place = place;
    if (IsNestedJarFolder(folderPart) &&
        IsJarFileName(QByteArrayView(name).sliced(lastSlash + 1))) {
      if (!jar.isLink(place))
        folder->nestedJar(std::move(entry));
      continue;
    }
    if (!filter.matches(QByteArrayView(name).sliced(lastSlash + 1), entry.ascii))
      continue;
    if (!jar.isLink(place))
      folder->files.push_back(std::move(entry));
    else if (links)
      links->push_back(place);
  }
  std::vector<JarListItem> out;
  out.reserve(static_cast<size_t>(jar.size()));
  root.appendTo(out);
  return out;
}

void ListFolderClasses(const NativePath &folder, FileList &out,
                       const std::function<void(const NativePath &jar)> &nested,
                       std::vector<UnreadableFolder> *unreadable) {
  NativePath root = folder;
  if (!root.endsWith('/'))
    root += '/';
  Collector(QString::fromLatin1(kClassPattern), out, nested, unreadable).collect(root);
}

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
  return CompareUnits(KeyedEntry({}, a), KeyedEntry({}, b)) < 0;
}

FileList FindFilesRecursive(const NativePath &maskPath, int attributes) {
  Q_UNUSED(attributes);
  const qsizetype split = maskPath.lastIndexOf('/');
  const NativePath folder = maskPath.left(split + 1);
  FileList out;
  const std::function<void(const NativePath &)> none;
  Collector(DecodeUtf8(maskPath.mid(split + 1)), out, none).collect(folder);
  return out;
}

} // namespace brenvik
