// Test fixtures on disk.
#include "support/temp_tree.h"

#include "platform/error.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#ifdef _WIN32
#include "platform/win32/wide_path.h"
#include <windows.h>
#include <winioctl.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace brenvik::test {
namespace {

// Paths go to the system as the core gives them: bytes on POSIX (any name, UTF-8 or not), and on
// Windows UTF-8 turned into a wide path, since the narrow calls there use the ANSI code page.
std::FILE *OpenFile(const NativePath &path, const char *mode) {
#ifdef _WIN32
  return _wfopen(win32::WidePath(path).c_str(), win32::ToWide(mode).c_str());
#else
  return std::fopen(path.constData(), mode);
#endif
}

// Only the mkpath calls need this form. On POSIX a folder name has to survive decodeName and Qt's
// encoding back, or the file opened by its native bytes would not find its folder.
QString QtPath(const NativePath &path) {
#ifdef _WIN32
  return QString::fromUtf8(path);
#else
  return QFile::decodeName(path);
#endif
}

} // namespace

TempTree::TempTree() {
  // An EXPECT, because the ASSERT macros return from the function and cannot be used in a
  // constructor.
  EXPECT_TRUE(dir_.isValid());
  // Reachable by the unprivileged user of the permission tests.
  QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                         QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                         QFile::ExeOther);
}

NativePath TempTree::root() const { return ToNativePath(dir_.path()); }

NativePath TempTree::path(const NativePath &relative) const { return root() + '/' + relative; }

NativePath TempTree::write(const NativePath &relative, const QByteArray &bytes) const {
  const NativePath full = path(relative);
  const qsizetype slash = full.lastIndexOf('/');
  QDir().mkpath(QtPath(full.left(slash)));
  std::FILE *f = OpenFile(full, "wb");
  // A failed open marks the test as failed, but the path is still returned and the test goes on.
  EXPECT_NE(f, nullptr) << full.constData();
  if (f) {
    std::fwrite(bytes.constData(), 1, bytes.size(), f);
    std::fclose(f);
  }
  return full;
}

NativePath TempTree::mkdir(const NativePath &relative) const {
  const NativePath full = path(relative);
  QDir().mkpath(QtPath(full));
  return full;
}

QByteArray Hex(std::string_view pairs) {
  QByteArray out;
  // The pending first digit of a pair, or -1 when there is none. For "CA" it becomes 12, then 12 *
  // 16 + 10 gives the byte 202. Characters that are not hex digits are skipped even inside a pair,
  // and an odd last digit is dropped.
  int high = -1;
  for (const char c : pairs) {
    int v;
    if (c >= '0' && c <= '9')
      v = c - '0';
    else if (c >= 'A' && c <= 'F')
      v = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
      v = c - 'a' + 10;
    else
      continue;
    if (high < 0) {
      high = v;
    } else {
      out.append(static_cast<char>(high * 16 + v));
      high = -1;
    }
  }
  return out;
}

// A file that cannot be opened gives empty bytes, the same as an empty file.
QByteArray ReadFile(const NativePath &path) {
  QByteArray out;
  if (std::FILE *f = OpenFile(path, "rb")) {
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
      out.append(buffer, static_cast<qsizetype>(got));
    std::fclose(f);
  }
  return out;
}

bool UnderWine() {
#ifdef _WIN32
  // Wine's ntdll exports this function and that of Windows does not. The module is loaded in every
  // process, so asking for its handle is enough.
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
#else
  return false;
#endif
}

bool Resize(const NativePath &path, std::int64_t size) {
#ifdef _WIN32
  // Sharing is 0, so this fails while another handle has the file open for access.
  const HANDLE file = CreateFileW(win32::WidePath(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  DWORD returned = 0;
  LARGE_INTEGER end;
  end.QuadPart = size;
  // The order matters: SetEndOfFile sets the size at the file pointer, which must have moved
  // first. A step that fails stops the chain, and the handle is closed either way.
  const bool done =
      DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr) &&
      SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
  CloseHandle(file);
  return done;
#else
  return ::truncate(path.constData(), size) == 0;
#endif
}

} // namespace brenvik::test

namespace brenvik::test {

#ifdef _WIN32
// Windows has no effective user to change; its tests of access rights are its own.
Unprivileged::Unprivileged() = default;
Unprivileged::~Unprivileged() = default;
#else
Unprivileged::Unprivileged() {
  if (::geteuid() == 0) {
    // Only the effective user changes; the real user stays root, which lets the destructor switch
    // back.
    EXPECT_EQ(::seteuid(65534), 0);
    // An object made while another is alive finds a user other than root and leaves this false, so
    // only the outer one switches back.
    switched_ = true;
  }
}

Unprivileged::~Unprivileged() {
  if (switched_) {
    EXPECT_EQ(::seteuid(0), 0);
  }
}

#endif

} // namespace brenvik::test

namespace brenvik::test {

#ifdef _WIN32
Unreadable::Unreadable(const NativePath &path) {
  const HANDLE file = CreateFileW(win32::WidePath(path).c_str(), GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(file, INVALID_HANDLE_VALUE) << path.constData();
  // Kept as an integer, so that the class needs no Windows type in the header.
  held_ = reinterpret_cast<std::intptr_t>(file);
}

Unreadable::~Unreadable() {
  // INVALID_HANDLE_VALUE is -1, so a failed open leaves nothing to close.
  if (reinterpret_cast<HANDLE>(held_) != INVALID_HANDLE_VALUE)
    CloseHandle(reinterpret_cast<HANDLE>(held_));
}

QString Unreadable::Reason() {
  // The error that an open gets while the constructor's handle shares nothing.
  return SystemErrorText(win32::kWin32ErrorBase + ERROR_SHARING_VIOLATION);
}
#else
Unreadable::Unreadable(const NativePath &path) {
  // The mode must change before the user does: once switched, the process no longer owns root's
  // file and chmod would be refused. When the tests do not run as root, the closed bits alone keep
  // the owner out.
  EXPECT_EQ(::chmod(path.constData(), 0), 0) << path.constData();
  user_.emplace();
}

// Destroying user_ brings the effective user back.
Unreadable::~Unreadable() = default;

QString Unreadable::Reason() { return SystemErrorText(EACCES); }
#endif

} // namespace brenvik::test
