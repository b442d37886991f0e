// Path and text conversion at the Win32 border, and Win32 error codes as errno values.
#include "platform/win32/wide_path.h"

#include <cerrno>
#include <windows.h>

namespace brenvik::win32 {

// Converts between the core's byte paths and UTF-16, and maps Win32 error codes to errno values.
// FromWide and ToWide undo each other for well-formed text and for lone surrogates, so a name read
// from Windows can be handed back unchanged. WidePath runs its input through ToWide, then has the
// system make the path absolute before it adds the prefix. Nothing is kept between calls except
// the errno that FailWithLastError sets.
QByteArray FromWide(const wchar_t *text, std::size_t length) {
  QByteArray out;
  out.reserve(static_cast<qsizetype>(length));
  for (std::size_t i = 0; i < length; ++i) {
    char32_t c = static_cast<char16_t>(text[i]);
    // A high surrogate joins only a low one right after it, and ++i then skips that second unit:
    // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < length && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(text[++i]) - 0xDC00);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) { // a lone surrogate too
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::wstring ToWide(QByteArrayView text) {
  std::wstring out;
  out.reserve(static_cast<std::size_t>(text.size()));
  const auto *p = reinterpret_cast<const unsigned char *>(text.data());
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n;) {
    const unsigned char b = p[i];
    int extra = b < 0x80             ? 0
                : (b & 0xE0) == 0xC0 ? 1
                : (b & 0xF0) == 0xE0 ? 2
                : (b & 0xF8) == 0xF0 ? 3
                                     : -1;
    char32_t c = extra == 0 ? b : extra == 1 ? b & 0x1F : extra == 2 ? b & 0x0F : b & 0x07;
    bool ok = extra >= 0 && i + extra < n;
    for (int k = 1; ok && k <= extra; ++k) {
      ok = (p[i + k] & 0xC0) == 0x80;
      c = c << 6 | (p[i + k] & 0x3F);
    }
    static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    // The least values turn down overlong forms: C0 80 decodes to 0, below 0x80, so each of its
    // two bytes becomes U+FFFD. !ok has to be tested first, since extra can be -1 here and must
    // not index the table.
    if (!ok || c < kLeast[extra] || c > 0x10FFFF) {
      out += L'\xFFFD';
      ++i;
      continue;
    }
    if (c >= 0x10000) {
      out += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<wchar_t>(c);
    }
    i += extra + 1;
  }
  return out;
}

std::wstring WidePath(const NativePath &path) {
  std::wstring wide = ToWide(path);
  for (wchar_t &c : wide)
    if (c == L'/')
      c = L'\\';
  if (wide.rfind(L"\\\\?\\", 0) == 0)
    return wide;
  if (wide.empty())
    wide = L".";
  // The full path resolves "." and "..", the current folder and the current drive's folder.
  DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  std::wstring full;
  // When the buffer is too small the call returns the size needed, terminator included; when it
  // fits, the length without it. So got < needed ends the loop, and a path that grew between the
  // calls gets another round. A failure returns 0 and leaves full empty.
  while (needed > 0) {
    full.resize(needed);
    const DWORD got = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    if (got < needed) {
      full.resize(got);
      break;
    }
    needed = got;
  }
  if (full.empty())
    return wide;
  // \\server\share\a becomes \\?\UNC\server\share\a, while C:\a becomes \\?\C:\a.
  if (full.rfind(L"\\\\", 0) == 0) // \\server\share\…
    return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

int ErrnoFromWin32(unsigned long error) {
  switch (error) {
  case ERROR_FILE_NOT_FOUND:
  case ERROR_PATH_NOT_FOUND:
  case ERROR_INVALID_DRIVE:
  case ERROR_BAD_NETPATH:
  case ERROR_BAD_NET_NAME:
  case ERROR_INVALID_NAME:
    return ENOENT;
  case ERROR_DIRECTORY:
    return ENOTDIR;
  case ERROR_ACCESS_DENIED:
  case ERROR_WRITE_PROTECT:
    return EACCES;
  case ERROR_FILE_EXISTS:
  case ERROR_ALREADY_EXISTS:
    return EEXIST;
  case ERROR_DISK_FULL:
  case ERROR_HANDLE_DISK_FULL:
    return ENOSPC;
  case ERROR_NOT_ENOUGH_MEMORY:
  case ERROR_OUTOFMEMORY:
    return ENOMEM;
  case ERROR_FILENAME_EXCED_RANGE:
    return ENAMETOOLONG;
  case ERROR_NOT_SAME_DEVICE:
    return EXDEV;
  case ERROR_INVALID_PARAMETER:
    return EINVAL;
  default:
    return kWin32ErrorBase + static_cast<int>(error);
  }
}

// Call this straight after the failing call: another Win32 call in between may overwrite the last
// error.
int FailWithLastError() {
  errno = ErrnoFromWin32(GetLastError());
  return -1;
}

} // namespace brenvik::win32
