// The core's file services over POSIX descriptors.
#include "platform/files.h"

#include "platform/error.h"
#include "platform/utf8.h"
#include "platform/worker_pool.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace brenvik {

// Carries paths as raw bytes, decoding them only for display, and works on plain descriptors whose
// failures mostly come back as -1 with errno set. OpenToRead and the folder cache open paths
// through OpenPath, which tries the whole path first and, when the system finds it too long, has
// OpenLongParent walk to the parent so that only the last part is left to open. StatPath falls
// back the same way. FolderHandles keeps recently used folders open, so that several files of one
// folder need its path resolved only once.
QString DisplayPath(const NativePath &path) { return DecodeUtf8(path); }

QString SystemErrorText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

NativePath SystemPath(const NativePath &path) { return path; }

QStringView DisplayFileNamePart(QStringView shown) {
  // Without a slash lastIndexOf gives -1, so the slice starts at 0 and keeps the whole text.
  return shown.sliced(shown.lastIndexOf(u'/') + 1);
}

NativePath ToNativePath(const QString &path) { return path.toUtf8(); }

NativePath AbsolutePath(const NativePath &path) {
  NativePath absolute = path;
  if (!absolute.startsWith('/')) {
    char *cwd = ::getcwd(nullptr, 0); // allocates, so no length limit applies
    // When the current folder cannot be told, the root stands in for it; the doubled slash this
    // leaves is dropped by the split below.
    absolute = NativePath(cwd ? cwd : "/") + '/' + path;
    std::free(cwd);
  }
  QList<NativePath> parts;
  for (const QByteArray &part : absolute.split('/')) {
    if (part.isEmpty() || part == ".")
      continue;
    // Resolved on the text alone, without asking the system: "/a/./b//../c" becomes "/a/c", and a
    // link before ".." is not followed. At the root there is nothing to remove, so "/../a" is
    // "/a".
    if (part == "..") {
      if (!parts.isEmpty())
        parts.removeLast();
      continue;
    }
    parts.append(part);
  }
  NativePath clean;
  for (const NativePath &part : parts)
    clean += '/' + part;
  return clean.isEmpty() ? NativePath("/") : clean;
}

namespace {

// The flags of every open for reading. Not blocking: a pipe that took a file's place must not
// hang the caller.
constexpr int kReadFlags = O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;

// The folder that holds the last part of a path too long for one system call, opened by
// walking the path one folder at a time; `leaf` gets the last part. -1 with errno on failure.
int OpenLongParent(const NativePath &path, NativePath &leaf) {
  // O_PATH asks for no read permission on the folders passed through. AT_FDCWD makes the first
  // openat start at the current folder; it is no real descriptor, hence the tests before each
  // close.
  int fd = path.startsWith('/') ? ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC) : AT_FDCWD;
  const QList<QByteArray> parts = path.split('/');
  qsizetype last = parts.size() - 1;
  while (last > 0 && parts[last].isEmpty())
    --last; // "a/b/" names b
  for (qsizetype i = 0; i < last; ++i) {
    if (parts[i].isEmpty())
      continue;
    const int next = ::openat(fd, parts[i].constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    // Kept now, as the close below may overwrite errno.
    const int err = errno;
    if (fd != AT_FDCWD)
      ::close(fd);
    if (next < 0) {
      errno = err;
      return -1;
    }
    fd = next;
  }
  // A path of slashes alone has no last part; "." then names the folder reached.
  leaf = parts.value(last);
  if (leaf.isEmpty())
    leaf = ".";
  return fd;
}

// open(2) of `path`, walking it one folder at a time when it is too long for one call.
int OpenPath(const NativePath &path, int flags) {
  int fd;
  do {
    fd = ::open(path.constData(), flags | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  // Only a path that is too long is worth the walk; any other failure would meet it again.
  if (fd >= 0 || errno != ENAMETOOLONG)
    return fd;
  NativePath leaf;
  const int parent = OpenLongParent(path, leaf);
  if (parent < 0)
    return -1;
  do {
    fd = ::openat(parent, leaf.constData(), flags | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  const int err = errno;
  if (parent != AT_FDCWD)
    ::close(parent);
  errno = err;
  return fd;
}

void ToStatus(const struct stat &st, FileStatus &status) {
  status.kind = S_ISREG(st.st_mode)   ? FileStatus::Kind::File
                : S_ISDIR(st.st_mode) ? FileStatus::Kind::Folder
                                      : FileStatus::Kind::Other;
  status.size = st.st_size;
  status.device = st.st_dev;
  status.node = st.st_ino;
  // Widened to 64 bits before multiplying: 2 s and 5 ns give 2000000005.
  status.modifiedNs = std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
}

} // namespace

int OpenToRead(const NativePath &path) { return OpenPath(path, kReadFlags); }

int OpenToKeep(const NativePath &path) { return OpenToRead(path); }

int StatPath(const NativePath &path, FileStatus &status) {
  struct stat st;
  int result = ::stat(path.constData(), &st);
  if (result != 0 && errno == ENAMETOOLONG) {
    NativePath leaf;
    const int parent = OpenLongParent(path, leaf);
    if (parent < 0)
      return -1;
    // Flags of 0 follow a link in the last part, as stat above does.
    result = ::fstatat(parent, leaf.constData(), &st, 0);
    const int err = errno;
    if (parent != AT_FDCWD)
      ::close(parent);
    errno = err;
  }
  if (result == 0)
    ToStatus(st, status);
  return result;
}

int StatOpen(int fd, FileStatus &status) {
  struct stat st;
  if (::fstat(fd, &st) != 0)
    return -1;
  ToStatus(st, status);
  return 0;
}

int StatOpenToRead(int fd, FileStatus &status) { return StatOpen(fd, status); }

void CloseFile(int fd) { ::close(fd); }

unsigned FileOpeningThreads() {
  // Linux's descriptor table has one lock. Measured on 15 cores, on 14,000 class files of two
  // folders: extract took 87 ms on 15 threads, with 840 ms in the kernel, and 73 ms on 8; a
  // check of a pack against them, with more work a file, 43 ms on 15 and 36 ms on 8. Fewer
  // threads suit extract still better (69 ms on 6) but the check worse (40 ms on 6), and checks
  // are what a translator runs day by day.
  constexpr unsigned kMostOpening = 8;
  return std::min(PoolThreadLimit(), kMostOpening);
}

// Reads at a given offset without moving the descriptor's own position. Short reads are continued,
// so a result below `length` means the file ended there; a failure gives -1 even after some bytes
// arrived.
std::int64_t ReadAt(int fd, char *buffer, std::int64_t length, std::int64_t offset) {
  std::int64_t done = 0;
  while (done < length) {
    const ssize_t n = ::pread(fd, buffer + done, static_cast<size_t>(length - done), offset + done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return -1;
    if (n == 0)
      break;
    done += n;
  }
  return done;
}

bool RewindFile(int fd) { return ::lseek(fd, 0, SEEK_SET) == 0; }

// Offers the whole of `capacity` to each read but stops once `enough` bytes are there: with 4096
// and 4, a first read of 100 bytes ends the loop and returns 100. Fewer than `enough` means the
// stream ended.
std::int64_t ReadUpTo(int fd, char *buffer, std::int64_t capacity, std::int64_t enough) {
  std::int64_t done = 0;
  while (done < enough) {
    const ssize_t got = ::read(fd, buffer + done, static_cast<size_t>(capacity - done));
    if (got == 0)
      break;
    if (got < 0) {
      if (errno == EINTR)
        continue;
      throw Error(ErrorKind::StreamRead);
    }
    done += got;
  }
  return done;
}

FolderHandles::FolderHandles() = default;

FolderHandles::~FolderHandles() {
  for (const Held &held : held_)
    if (held.handle >= 0)
      ::close(static_cast<int>(held.handle));
}

int FolderHandles::open(const NativePath &path) {
  const qsizetype slash = path.lastIndexOf('/');
  // With no folder part, or nothing after the slash, there is no name to open relative to a
  // folder.
  if (slash < 0 || slash + 1 == path.size())
    return OpenToRead(path);
  // For "/x" the slash is at 0, and the folder is "/" itself rather than an empty text.
  const QByteArrayView folder(path.constData(), slash == 0 ? 1 : slash);
  const Held *found = nullptr;
  for (int i = 0; i < used_ && !found; ++i)
    if (held_[i].folder == folder)
      found = &held_[i];
  if (!found) {
    Held &slot = held_[next_];
    // Slots are reused in turn, the oldest first. `used_` follows `next_` until that wraps to 0,
    // then stays at the full count.
    next_ = (next_ + 1) % std::size(held_);
    used_ = std::max(used_, next_ == 0 ? int(std::size(held_)) : next_);
    if (slot.handle >= 0)
      ::close(static_cast<int>(slot.handle));
    slot.folder = folder.toByteArray();
    slot.handle = OpenPath(slot.folder, O_PATH | O_DIRECTORY);
    // Only errors that mean the folder is not there are remembered, and they answer for its files
    // until the slot is reused. After any other failure, files are opened by their whole path.
    slot.absent = slot.handle < 0 && (errno == ENOENT || errno == ENOTDIR) ? errno : 0;
    found = &slot;
  }
  if (found->absent) {
    errno = found->absent; // what opening the whole path would say
    return -1;
  }
  if (found->handle < 0)
    return OpenToRead(path);
  int fd;
  do {
    fd = ::openat(static_cast<int>(found->handle), path.constData() + slash + 1, kReadFlags);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

} // namespace brenvik
