// The core's file services over Win32 handles, wrapped in C runtime descriptors.
#include "platform/files.h"

#include "platform/error.h"
#include "platform/utf8.h"
#include "platform/win32/wide_path.h"
#include "platform/worker_pool.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace brenvik {

NativePath SystemPath(const NativePath &path) {
  // Folders on disk are shown with the system's separator; a jar's entry names keep theirs.
  NativePath shown = path;
  qsizetype disk = shown.indexOf("!/");
  if (disk < 0)
    disk = shown.size();
  for (qsizetype i = 0; i < disk; ++i)
    if (shown[i] == '/')
      shown[i] = '\\';
  return shown;
}

QStringView DisplayFileNamePart(QStringView shown) {
  return shown.sliced(std::max(shown.lastIndexOf(u'/'), shown.lastIndexOf(u'\\')) + 1);
}

QString DisplayPath(const NativePath &path) { return DecodeUtf8(SystemPath(path)); }

NativePath ToNativePath(const QString &path) {
  NativePath native =
      win32::FromWide(reinterpret_cast<const wchar_t *>(path.utf16()), std::size_t(path.size()));
  native.replace('\\', '/');
  return native;
}

NativePath AbsolutePath(const NativePath &path) {
  // WidePath resolves "." and ".." against the current folder; only its prefix is dropped here.
  std::wstring full = win32::WidePath(path);
  if (full.rfind(LR"(\\?\UNC\)", 0) == 0)
    full = LR"(\\)" + full.substr(8);
  else if (full.rfind(LR"(\\?\)", 0) == 0)
    full = full.substr(4);
  NativePath absolute = win32::FromWide(full);
  absolute.replace('\\', '/');
  while (absolute.endsWith('/') && !(absolute.size() == 3 && absolute[1] == ':'))
    absolute.chop(1); // "D:/" is the drive's root, "D:" the current folder on it
  return absolute;
}

QString SystemErrorText(int err) {
  if (err < win32::kWin32ErrorBase)
    return QString::fromLocal8Bit(std::strerror(err));
  wchar_t *text = nullptr;
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                          FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, DWORD(err - win32::kWin32ErrorBase), 0,
                                      reinterpret_cast<wchar_t *>(&text), 0, nullptr);
  QString message = length ? QString::fromWCharArray(text, length).trimmed()
                           : QStringLiteral("System error %1").arg(err - win32::kWin32ErrorBase);
  LocalFree(text);
  return message;
}

namespace {

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// A Win32 handle as a descriptor of the C runtime (which owns it from then on), or -1.
int Wrap(HANDLE handle) {
  if (handle == INVALID_HANDLE_VALUE)
    return win32::FailWithLastError();
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    errno = EMFILE;
  }
  return fd;
}

int StatHandle(HANDLE handle, FileStatus &status) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info))
    return win32::FailWithLastError();
  status.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileStatus::Kind::Folder
                : GetFileType(handle) == FILE_TYPE_DISK            ? FileStatus::Kind::File
                                                                   : FileStatus::Kind::Other;
  status.size = std::int64_t(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
  status.device = info.dwVolumeSerialNumber;
  status.node = std::uint64_t(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
  status.modifiedNs = (std::int64_t(info.ftLastWriteTime.dwHighDateTime) << 32 |
                       info.ftLastWriteTime.dwLowDateTime) *
                      100;
  return 0;
}

// Opens `path` with `access`: others may read it but not write it, as a reader of class files
// and packs expects (and do what `alsoShared` adds); folders open too (for their identity), and
// links are followed.
HANDLE OpenHandle(const NativePath &path, DWORD access, DWORD alsoShared = 0) {
  return CreateFileW(win32::WidePath(path).c_str(), access, FILE_SHARE_READ | alsoShared, nullptr,
                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// ReadFile moves at most this much in one call.
constexpr std::int64_t kMaxRead = 1 << 30;

} // namespace

int OpenToRead(const NativePath &path) { return Wrap(OpenHandle(path, GENERIC_READ)); }

int OpenToKeep(const NativePath &path) {
  return Wrap(OpenHandle(path, GENERIC_READ, FILE_SHARE_DELETE));
}

int StatPath(const NativePath &path, FileStatus &status) {
  // Asking for no access at all opens even a file that another program holds open for writing.
  const HANDLE handle = CreateFileW(win32::WidePath(path).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    return win32::FailWithLastError();
  const int result = StatHandle(handle, status);
  const int err = errno;
  CloseHandle(handle);
  errno = err;
  return result;
}

int StatOpen(int fd, FileStatus &status) { return StatHandle(HandleOf(fd), status); }

int StatOpenToRead(int fd, FileStatus &status) {
  const HANDLE handle = HandleOf(fd);
  FILE_STANDARD_INFO info;
  if (!GetFileInformationByHandleEx(handle, FileStandardInfo, &info, sizeof info))
    return win32::FailWithLastError();
  status.kind = info.Directory                          ? FileStatus::Kind::Folder
                : GetFileType(handle) == FILE_TYPE_DISK ? FileStatus::Kind::File
                                                        : FileStatus::Kind::Other;
  status.size = info.EndOfFile.QuadPart;
  return 0;
}

void CloseFile(int fd) { _close(fd); }

// Not measured on Windows, whose handle table is made otherwise: every core.
unsigned FileOpeningThreads() { return PoolThreadLimit(); }

std::int64_t ReadAt(int fd, char *buffer, std::int64_t length, std::int64_t offset) {
  const HANDLE handle = HandleOf(fd);
  std::int64_t done = 0;
  while (done < length) {
    OVERLAPPED at{};
    const std::int64_t from = offset + done;
    at.Offset = DWORD(from);
    at.OffsetHigh = DWORD(from >> 32);
    DWORD got = 0;
    if (!ReadFile(handle, buffer + done, DWORD(std::min(length - done, kMaxRead)), &got, &at)) {
      if (GetLastError() == ERROR_HANDLE_EOF)
        break;
      return win32::FailWithLastError();
    }
    if (got == 0)
      break;
    done += got;
  }
  return done;
}

bool RewindFile(int fd) {
  LARGE_INTEGER zero{};
  return SetFilePointerEx(HandleOf(fd), zero, nullptr, FILE_BEGIN);
}

std::int64_t ReadUpTo(int fd, char *buffer, std::int64_t capacity, std::int64_t enough) {
  const HANDLE handle = HandleOf(fd);
  std::int64_t done = 0;
  while (done < enough) {
    DWORD got = 0;
    if (!ReadFile(handle, buffer + done, DWORD(std::min(capacity - done, kMaxRead)), &got, nullptr))
      throw Error(ErrorKind::StreamRead);
    if (got == 0)
      break;
    done += got;
  }
  return done;
}

// Windows opens a file by its whole path in one call at any length, so there is nothing to keep.
FolderHandles::FolderHandles() = default;
FolderHandles::~FolderHandles() = default;
int FolderHandles::open(const NativePath &path) { return OpenToRead(path); }

} // namespace brenvik
