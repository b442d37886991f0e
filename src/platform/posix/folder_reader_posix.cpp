// Folder reading over POSIX directory streams.
#include "platform/folder_reader.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brenvik {

// Reads a folder through a directory stream and the descriptor beneath it, both held in State.
// Each constructor obtains a descriptor and passes it to State::open, which makes the stream, or
// records the errno and leaves `dir` null; the other methods take that pointer as the sign of an
// open folder. A sub-folder is opened from its parent's descriptor, so the parent must be open at
// that moment.
struct FolderReader::State {
  DIR *dir = nullptr;
  int fd = -1;
  int error = 0;
  FileStatus identity;

  // Takes over `opened`. A negative one means that the caller's open failed, so errno must still
  // hold the reason.
  void open(int opened) {
    if (opened < 0) {
      error = errno;
      return;
    }
    fd = opened;
    dir = ::fdopendir(fd);
    if (!dir || StatOpen(fd, identity) != 0) {
      error = errno;
      // Once fdopendir succeeds the stream owns the descriptor and closedir closes it too; closing
      // both would close it twice.
      if (dir)
        ::closedir(dir);
      else
        ::close(fd);
      dir = nullptr;
    }
  }
};

FolderReader::FolderReader(const NativePath &path) : state_(std::make_unique<State>()) {
  // OpenToRead reaches paths too long for one call; a folder opens as any file does.
  const int fd = OpenToRead(path.isEmpty() ? NativePath(".") : path);
  FileStatus status;
  if (fd >= 0 && (StatOpen(fd, status) != 0 || !status.isFolder())) {
    ::close(fd);
    // Set after the close, which could change errno, and read by open(-1) as the reason.
    errno = ENOTDIR;
    state_->open(-1);
    return;
  }
  state_->open(fd);
}

FolderReader::FolderReader(const FolderReader &parent, const NativePath &name, const NativePath &)
    : state_(std::make_unique<State>()) {
  // O_DIRECTORY refuses anything but a folder, so no status check is needed here. A closed parent
  // gives EBADF.
  state_->open(parent.state_->dir ? ::openat(parent.state_->fd, name.constData(),
                                             O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                  : (errno = EBADF, -1));
}

FolderReader::~FolderReader() {
  if (state_->dir)
    ::closedir(state_->dir);
}

bool FolderReader::isOpen() const { return state_->dir != nullptr; }

int FolderReader::error() const { return state_->error; }

const FileStatus &FolderReader::identity() const { return state_->identity; }

bool FolderReader::next(FolderEntry &entry) {
  if (!state_->dir)
    return false;
  for (;;) {
    // readdir returns null both at the end and on failure; only an errno cleared beforehand tells
    // them apart, leaving error() at 0 after a full reading.
    errno = 0;
    const dirent *d = ::readdir(state_->dir);
    if (!d) {
      state_->error = errno;
      return false;
    }
    const char *name = d->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
      continue;
    // Into the room of the last name read: a wide folder's listing makes no string per entry.
    const qsizetype length = static_cast<qsizetype>(std::strlen(name));
    entry.name.resize(length);
    std::memcpy(entry.name.data(), name, static_cast<std::size_t>(length));
    entry.hidden = name[0] == '.';
    unsigned char type = d->d_type;
    // A link, or a type the file system does not give, costs a stat to find what it leads to;
    // hidden entries are spared it, as no listing shows them.
    if (!entry.hidden && (type == DT_LNK || type == DT_UNKNOWN)) {
      struct stat st;
      type = ::fstatat(state_->fd, name, &st, 0) != 0 ? DT_UNKNOWN // a dangling link
             : S_ISDIR(st.st_mode)                    ? DT_DIR
             : S_ISREG(st.st_mode)                    ? DT_REG
                                                      : DT_UNKNOWN;
    }
    entry.kind = type == DT_DIR   ? FileStatus::Kind::Folder
                 : type == DT_REG ? FileStatus::Kind::File
                                  : FileStatus::Kind::Other;
    return true;
  }
}

} // namespace brenvik
