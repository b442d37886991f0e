// The border between the core's paths (UTF-8, "/") and Win32's wide-character calls.
#pragma once

#include "platform/files.h"

#include <string>

namespace brenvik::win32 {

// UTF-16 to the core's bytes: UTF-8, with a lone surrogate written in the same three-byte form
// (so that every name Windows gives comes back to the same name).
QByteArray FromWide(const wchar_t *text, std::size_t length);
inline QByteArray FromWide(const std::wstring &text) { return FromWide(text.data(), text.size()); }

// The core's bytes to UTF-16, as FromWide wrote them; an ill-formed byte becomes U+FFFD.
std::wstring ToWide(QByteArrayView text);

// `path` for a wide-character file call: "\" between folders, made absolute against the current
// folder, and with the "\\?\" prefix that lifts the 260-character limit (which also turns off
// the system's own clean-up of the path, done here first).
std::wstring WidePath(const NativePath &path);

// Win32 errors that errno has no value for travel as errno values from here on, so that
// SystemErrorText gives the system's own words for them (a file another program holds open).
inline constexpr int kWin32ErrorBase = 0x10000;

// The errno value closest to a Win32 error code, so that callers test one set of codes.
int ErrnoFromWin32(unsigned long error);

// Sets errno from GetLastError() and returns -1, for the failure paths of the calls here.
int FailWithLastError();

} // namespace brenvik::win32
