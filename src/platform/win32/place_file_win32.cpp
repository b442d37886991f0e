// Writing a whole file in one step over Win32 calls.
#include "platform/place_file.h"

#include "platform/error.h"
#include "platform/interrupt_cleanup.h"
#include "platform/win32/placing_turn.h"
#include "platform/win32/wide_path.h"

#include <cerrno>
#include <random>
#include <windows.h>

namespace brenvik {
namespace {

// The file that `path` names, a link at it followed: the pack replaces the link's target.
std::wstring FinalPath(const NativePath &path) {
  const std::wstring wide = win32::WidePath(path);
  const HANDLE handle =
      CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    return wide;
  std::wstring final(MAX_PATH, L'\0');
  DWORD length = GetFinalPathNameByHandleW(handle, final.data(), DWORD(final.size()), 0);
  if (length >= final.size()) {
    final.resize(length + 1);
    length = GetFinalPathNameByHandleW(handle, final.data(), DWORD(final.size()), 0);
  }
  CloseHandle(handle);
  if (length == 0 || length >= final.size())
    return wide;
  final.resize(length);
  return final;
}

} // namespace

PlaceOutcome PlaceFile(const NativePath &target, const QByteArray &content, bool replace) {
  const std::wstring path = FinalPath(target);
  const auto fail = [&target](int err) { return WriteError(DisplayPath(target), err); };
  const DWORD earlier = GetFileAttributesW(path.c_str());
  const bool existed = earlier != INVALID_FILE_ATTRIBUTES;
  if (existed && (earlier & FILE_ATTRIBUTE_DIRECTORY))
    throw fail(EISDIR);
  if (existed && replace && (earlier & FILE_ATTRIBUTE_READONLY))
    throw fail(EACCES); // a read-only pack stays as it is
  const std::size_t slash = path.find_last_of(L'\\');
  const std::wstring folder = path.substr(0, slash + 1);
  const std::wstring name = path.substr(slash + 1);

  // A save ended by Ctrl+C or a closing console leaves no temporary behind: each name is covered
  // before the file exists, and the file is shared for deletion alone, so that the handler can
  // remove it while it is written.
  InterruptCleanup cleanup;
  std::random_device seed;
  std::wstring temporary;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    wchar_t suffix[16];
    swprintf(suffix, 16, L".%06x", unsigned(seed()) & 0xFFFFFF);
    temporary = folder + L"." + name + suffix;
    cleanup.cover(win32::FromWide(temporary));
    file = CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
      break;
  }
  if (file == INVALID_HANDLE_VALUE)
    throw fail(win32::ErrnoFromWin32(GetLastError()));

  DWORD failure = 0;
  for (qsizetype done = 0; failure == 0 && done < content.size();) {
    DWORD wrote = 0;
    const DWORD chunk = DWORD(std::min<qsizetype>(content.size() - done, 1 << 30));
    if (!WriteFile(file, content.constData() + done, chunk, &wrote, nullptr) || wrote == 0)
      failure = GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
    done += wrote;
  }
  if (failure == 0 && !FlushFileBuffers(file))
    failure = GetLastError();
  CloseHandle(file);

  PlaceOutcome outcome = PlaceOutcome::Written;
  // A temporary the handler removed first is gone, or marked for deletion: the move then fails
  // and the earlier file stays.
  const win32::PlacingTurn turn;
  if (failure == 0 && replace) {
    // ReplaceFileW keeps the earlier file's attributes and permissions; where there is none
    // (any more), the move does.
    if (!(existed && ReplaceFileW(path.c_str(), temporary.c_str(), nullptr,
                                  REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) &&
        !MoveFileExW(temporary.c_str(), path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      failure = GetLastError();
  } else if (failure == 0) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails on any file that is there: the check and
    // the creation are one step.
    if (!MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) {
      failure = GetLastError();
      if (failure == ERROR_ALREADY_EXISTS || failure == ERROR_FILE_EXISTS) {
        failure = 0;
        outcome = PlaceOutcome::Exists;
      }
    }
  }
  DeleteFileW(temporary.c_str()); // gone already after a move
  if (failure != 0)
    throw fail(win32::ErrnoFromWin32(failure));
  return outcome;
}

} // namespace brenvik
