// The recursive listing of a folder tree, and the same listing of a jar's entries.
#include "modbuild/listing.h"

#include "jar/jar.h"
#include "platform/block_strings.h"
#include "platform/folder_reader.h"
#include "platform/utf8.h"
#include "platform/worker_pool.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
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

// Units of the key held in an entry's head: most names of a folder differ within them, so
// most comparisons of a sort are two of integers.
constexpr qsizetype kHeadUnits = 8;

// A name to sort by its key, the upper-cased UTF-16 code units of its own name. Most names are
// ASCII: their key is their bytes upper-cased, read from the name as the sort goes rather than
// stored, so that listing a wide folder makes no string per name.
struct Entry {
  // The key's first units, 16 bits each, the first one highest; 0 after the key's end.
  std::uint64_t head[2] = {};
  const char *name = nullptr;    // the own name's bytes
  const char16_t *key = nullptr; // the key, when the name is beyond ASCII (else null)
  qsizetype place = -1;          // a jar entry's place in its jar
  std::uint32_t size = 0;        // bytes of the own name
  std::uint32_t length = 0;      // units of the key
  std::uint32_t at = 0;          // where a name read from a folder lies among the folder's names
  bool jar = false;              // a nested jar, listed as a folder of its name

  char16_t unit(qsizetype i) const { return key ? key[i] : AsciiUpper(name[i]); }
  QByteArrayView own() const { return {name, size}; }
};

void SetHead(Entry &e, qsizetype i, char16_t unit) {
  e.head[i / 4] |= std::uint64_t(unit) << (16 * (3 - i % 4));
}

// Sets the key of `e` to the upper-cased units of `display`, kept in `keys`.
void SetKeyOf(Entry &e, const QString &display, std::vector<QString> &keys) {
  QString key = UpperKey(display);
  e.head[0] = e.head[1] = 0;
  for (qsizetype i = 0; i < std::min(key.size(), kHeadUnits); ++i)
    SetHead(e, i, key[i].unicode());
  e.key = reinterpret_cast<const char16_t *>(key.constData()); // moving the string keeps its units
  e.length = static_cast<std::uint32_t>(key.size());
  keys.push_back(std::move(key));
}

// An entry for the own name `own` (bytes that outlive the entry), its key made; the key of a
// name beyond ASCII is kept in `keys`.
Entry NamedEntry(QByteArrayView own, std::vector<QString> &keys) {
  Entry e;
  e.name = own.data();
  e.size = static_cast<std::uint32_t>(own.size());
  const qsizetype head = std::min(own.size(), kHeadUnits);
  bool ascii = true;
  for (qsizetype i = 0; i < head && ascii; ++i) {
    ascii = static_cast<unsigned char>(own[i]) < 0x80;
    SetHead(e, i, AsciiUpper(own[i]));
  }
  if (ascii && IsAscii(own.sliced(head)))
    e.length = e.size;
  else
    SetKeyOf(e, DecodeUtf8(own), keys);
  return e;
}

// Orders by UTF-16 code units (not code points: a surrogate sorts below U+E000..U+FFFF).
int CompareUnits(const Entry &a, const Entry &b) {
  for (int i = 0; i < 2; ++i)
    if (a.head[i] != b.head[i])
      return a.head[i] < b.head[i] ? -1 : 1;
  // The heads are alike: so are the units in them (a unit 0 in a jar's name aside, which the
  // lengths then settle as they would).
  const qsizetype common = std::min(a.length, b.length);
  for (qsizetype i = kHeadUnits; i < common; ++i) {
    const char16_t ua = a.unit(i), ub = b.unit(i);
    if (ua != ub)
      return ua < ub ? -1 : 1;
  }
  return a.length == b.length ? 0 : a.length < b.length ? -1 : 1;
}

struct EntryLess {
  bool operator()(const Entry &a, const Entry &b) const {
    const int order = CompareUnits(a, b);
    // Names equal after upper-casing only happen on case-sensitive file systems: keep them
    // stable.
    return order != 0 ? order < 0 : a.own() < b.own();
  }
};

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

// `folder`, `name` and `end` in one string, made at its size.
NativePath Joined(const NativePath &folder, QByteArrayView name, QByteArrayView end) {
  NativePath path(folder.size() + name.size() + end.size(), Qt::Uninitialized);
  char *to = path.data();
  std::memcpy(to, folder.constData(), static_cast<std::size_t>(folder.size()));
  std::memcpy(to += folder.size(), name.data(), static_cast<std::size_t>(name.size()));
  if (!end.isEmpty()) // an empty view may have no bytes to point at
    std::memcpy(to + name.size(), end.data(), static_cast<std::size_t>(end.size()));
  return path;
}

using FolderIdentity = std::pair<std::uint64_t, std::uint64_t>; // device and node

// One folder of a walk, read by whichever thread takes it: the paths of its listed files in
// order, then its sub-folders and nested jars in order.
struct FolderNode {
  NativePath path; // ends in "/" (or is empty: the current folder)
  NativePath name; // its own name, to open it through its parent's reader
  FolderNode *parent = nullptr;
  // Open from its reading until every sub-folder has been opened through it.
  std::unique_ptr<FolderReader> reader;
  std::size_t unopened = 0; // sub-folders not yet opened through `reader`
  FolderIdentity identity;
  bool opened = false;
  bool onPath = false; // a folder that it is inside already (a link cycle): skipped
  int error = 0;       // why it could not be opened, or read to its end
  FileList files;

  struct Sub {
    NativePath name;
    std::unique_ptr<FolderNode> folder; // null for a nested jar
  };
  std::vector<Sub> subs;
};

// The walk of a folder tree. Folders are read on several threads, each opened through its
// parent's reader, and their listings put together in order once all are read: reading a folder
// is mostly the system's work, which is what a wide tree costs.
class Collector {
public:
  Collector(QString pattern, FileList &out, const std::function<void(const NativePath &)> &nested,
            std::vector<UnreadableFolder> *unreadable = nullptr)
      : filter_(std::move(pattern)), out_(out), nested_(nested), unreadable_(unreadable) {}

  // Lists `folder` (a path ending in "/", or empty for the current folder).
  void collect(const NativePath &folder) {
    root_ = folder;
    FolderNode root;
    root.path = folder;
    root.reader = std::make_unique<FolderReader>(folder);
    Scratch scratch;
    read(root, scratch);
    if (!queue_.empty()) {
      // Threads for the folders below; a tree of one folder starts none.
      const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
      std::vector<LentWork> helpers;
      for (unsigned t = 1; t < threads; ++t)
        helpers.push_back(LendToPool([this] { work(); }));
      work();
      for (LentWork &helper : helpers)
        helper.join();
      if (failure_)
        std::rethrow_exception(failure_);
    }
    out_.reserve(out_.size() + listed_);
    putInOrder(root);
  }

private:
  static constexpr unsigned kMaxThreads = 4;

  // Room for a few hundred paths at a time: a wide tree lists a path per file.
  static constexpr qsizetype kPathBlock = 16 * 1024;

  // What reading one folder needs, kept by each thread for the next.
  struct Scratch {
    std::string names; // the listed entries' own names, end to end
    std::vector<QString> keys;
    std::vector<Entry> files;
    std::vector<Entry> folders;
    BlockStrings<NativePath> paths{kPathBlock}; // the listed files' paths
  };

  // Takes folders to read until none is left and no thread is reading one.
  void work() {
    Scratch scratch;
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return !queue_.empty() || reading_ == 0; });
      if (queue_.empty())
        return;
      FolderNode &node = *queue_.back();
      queue_.pop_back();
      ++reading_;
      lock.unlock();
      try {
        node.reader = std::make_unique<FolderReader>(*node.parent->reader, node.name, node.path);
        std::unique_ptr<FolderReader> parentDone; // closed outside the lock
        lock.lock();
        if (--node.parent->unopened == 0)
          parentDone = std::move(node.parent->reader);
        lock.unlock();
        parentDone.reset();
        read(node, scratch);
      } catch (...) {
        lock.lock();
        failure_ = std::current_exception();
        queue_.clear();
        lock.unlock();
      }
      lock.lock();
      --reading_;
      changed_.notify_all();
    }
  }

  // Reads `node`, its reader open, and queues its sub-folders.
  void read(FolderNode &node, Scratch &scratch) {
    FolderReader &reader = *node.reader;
    node.opened = reader.isOpen();
    node.error = reader.error();
    if (!node.opened) {
      node.reader.reset();
      return;
    }
    node.identity = {reader.identity().device, reader.identity().node};
    for (const FolderNode *above = node.parent; above; above = above->parent)
      node.onPath = node.onPath || above->identity == node.identity;
    if (node.onPath) {
      node.reader.reset();
      return;
    }
    scratch.names.clear();
    scratch.keys.clear();
    scratch.files.clear();
    scratch.folders.clear();
    const bool jarsNested =
        nested_ && IsNestedJarFolder(QByteArrayView(node.path).sliced(root_.size()));
    FolderEntry found; // its name's room is used again for each entry read
    while (reader.next(found)) {
      if (found.hidden)
        continue;
      const bool isFolder = found.kind == FileStatus::Kind::Folder;
      if (!isFolder && found.kind != FileStatus::Kind::File)
        continue;
      Entry entry = NamedEntry(found.name, scratch.keys);
      entry.jar = !isFolder && jarsNested && IsJarFileName(found.name);
      if (!isFolder && !entry.jar && !filter_.matches(found.name, entry.key == nullptr))
        continue;
      entry.at = static_cast<std::uint32_t>(scratch.names.size());
      scratch.names.append(found.name.constData(), static_cast<std::size_t>(found.name.size()));
      (isFolder || entry.jar ? scratch.folders : scratch.files).push_back(entry);
    }
    node.error = reader.error(); // read only in part
    for (std::vector<Entry> *entries : {&scratch.files, &scratch.folders}) {
      for (Entry &e : *entries)
        e.name = scratch.names.data() + e.at; // the names stay where they are from here on
      std::sort(entries->begin(), entries->end(), EntryLess());
    }

    node.files.reserve(static_cast<qsizetype>(scratch.files.size()));
    for (const Entry &f : scratch.files)
      node.files.append(scratch.paths.joined(node.path, f.own()));
    std::vector<FolderNode *> below;
    node.subs.reserve(scratch.folders.size());
    for (const Entry &f : scratch.folders) {
      FolderNode::Sub &sub = node.subs.emplace_back(FolderNode::Sub{f.own().toByteArray(), {}});
      if (f.jar)
        continue;
      sub.folder = std::make_unique<FolderNode>();
      sub.folder->path = Joined(node.path, f.own(), "/");
      sub.folder->name = sub.name;
      sub.folder->parent = &node;
      below.push_back(sub.folder.get());
    }
    std::lock_guard lock(mutex_);
    listed_ += node.files.size();
    node.unopened = below.size();
    if (below.empty())
      node.reader.reset();
    // Last in, first out: the first sub-folder is read next, and the walk stays near the folders
    // whose readers are open.
    queue_.insert(queue_.end(), below.rbegin(), below.rend());
  }

  // Puts the listing of `node`, read, and those below it in `out_`.
  void putInOrder(FolderNode &node) {
    if (!node.opened || node.error != 0) {
      // Skipped, or read in part: whoever asked is told which, and why.
      if (unreadable_)
        unreadable_->push_back({node.path, node.error});
      if (!node.opened)
        return;
    }
    if (node.onPath)
      return;
    out_.append(std::move(node.files));
    for (FolderNode::Sub &sub : node.subs) {
      if (sub.folder)
        putInOrder(*sub.folder);
      else
        nested_(Joined(node.path, sub.name, {}));
    }
  }

  NameFilter filter_;
  FileList &out_;
  const std::function<void(const NativePath &)> &nested_;
  std::vector<UnreadableFolder> *unreadable_;
  NativePath root_;

  std::mutex mutex_; // guards what follows, and the readers' `unopened`
  std::condition_variable changed_;
  std::vector<FolderNode *> queue_; // read, not yet taken
  std::size_t reading_ = 0;         // folders taken, not yet read
  qsizetype listed_ = 0;            // files listed so far
  std::exception_ptr failure_;
};

// A jar's entries gathered into the folder tree that unpacking would make, so that it is
// walked as Collector walks a folder on disk.
struct ArchiveFolder {
  std::vector<Entry> files;                        // place: the entry's place in the jar
  std::vector<Entry> folders;                      // the folders' own names, and nested jars
  std::vector<std::unique_ptr<ArchiveFolder>> sub; // parallel to `folders`
  std::vector<QString> keys;                       // the keys of names beyond ASCII
  QHash<QByteArrayView, std::size_t> at;           // own name -> place in `folders`
  qsizetype jar = -1; // the place of the nested jar listed as this folder

  // A nested jar, listed as a folder of its own name.
  void nestedJar(Entry entry) {
    sub.emplace_back(std::make_unique<ArchiveFolder>())->jar = entry.place;
    folders.push_back(entry);
  }

  // The sub-folder of own name `name` (the jar's bytes), made when first met.
  ArchiveFolder &folder(QByteArrayView name) {
    const auto found = at.constFind(name);
    if (found != at.constEnd())
      return *sub[*found];
    at.insert(name, sub.size());
    folders.push_back(NamedEntry(name, keys));
    return *sub.emplace_back(std::make_unique<ArchiveFolder>());
  }

  void appendTo(LargeVector<JarListItem> &out) {
    if (jar >= 0) {
      out.push_back({jar, true});
      return;
    }
    for (const Entry &f : files) // sorted already (see SortFolderFiles)
      out.push_back({f.place, false});
    std::vector<std::size_t> order(folders.size());
    for (std::size_t i = 0; i < order.size(); ++i)
      order[i] = i;
    std::sort(order.begin(), order.end(),
              [this](std::size_t a, std::size_t b) { return EntryLess()(folders[a], folders[b]); });
    for (const std::size_t i : order)
      sub[i]->appendTo(out);
  }
};

// Sorts the files of `root` and of every folder below it, the folders shared among the cores: a
// large jar's folders are many, and each is sorted alone.
void SortFolderFiles(ArchiveFolder &root) {
  std::vector<ArchiveFolder *> folders{&root};
  std::size_t files = 0;
  for (std::size_t i = 0; i < folders.size(); ++i) {
    files += folders[i]->files.size();
    for (const std::unique_ptr<ArchiveFolder> &sub : folders[i]->sub)
      folders.push_back(sub.get());
  }
  const std::size_t parts = PartsFor(files, 8192); // fewer files are sorted on the calling thread
  std::atomic<std::size_t> next{0};
  RunInParts(parts, [&](std::size_t) {
    for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < folders.size();)
      std::sort(folders[i]->files.begin(), folders[i]->files.end(), EntryLess());
  });
}

} // namespace

bool IsNestedJar(QByteArrayView entry) {
  const qsizetype slash = entry.lastIndexOf('/');
  return IsNestedJarFolder(entry.first(slash + 1)) && IsJarFileName(entry.sliced(slash + 1)) &&
         entry[slash + 1] != '.';
}

LargeVector<JarListItem> ListJarClasses(const Jar &jar, std::vector<qsizetype> *links) {
  const NameFilter filter(QString::fromLatin1(kClassPattern));
  ArchiveFolder root;
  // Jars keep a folder's entries together, so the previous entry's folder is usually the next's.
  QByteArrayView lastFolderPart;
  ArchiveFolder *lastFolder = nullptr;
  for (qsizetype place = 0; place < jar.size(); ++place) {
    // The jar's own bytes, not copied: the entries made from it live no longer than the listing.
    const QByteArrayView name = jar.name(place);
    const qsizetype lastSlash = name.lastIndexOf('/');
    const QByteArrayView folderPart = name.first(lastSlash + 1);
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
    const QByteArrayView own = name.sliced(lastSlash + 1);
    const bool nestedJar = IsNestedJarFolder(folderPart) && IsJarFileName(own);
    if (!nestedJar && !filter.matches(own, IsAscii(own)))
      continue;
    if (jar.isLink(place)) {
      if (!nestedJar && links)
        links->push_back(place);
      continue;
    }
    Entry entry = NamedEntry(own, folder->keys);
    entry.place = place;
    if (nestedJar)
      folder->nestedJar(entry);
    else
      folder->files.push_back(entry);
  }
  SortFolderFiles(root);
  LargeVector<JarListItem> out;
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
  std::vector<QString> keys;
  Entry ea, eb;
  SetKeyOf(ea, a, keys);
  SetKeyOf(eb, b, keys);
  return CompareUnits(ea, eb) < 0;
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
