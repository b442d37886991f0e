// A save ended by a console event (Ctrl+C, Ctrl+Break, the console window closed) while its
// temporary file is written leaves the folder as it was. The save runs in a child process, this
// test program again; the event reaches it as the system sends one.
#include "langpack/langpack.h"
#include "platform/win32/wide_path.h"
#include "support/temp_tree.h"

#include <QDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <windows.h>

namespace brenvik {
namespace {

const QByteArray kEarlier = "[Old.class]\r\nold=entry\r\n";
constexpr const wchar_t *kChildVariable = L"BRENVIK_SAVE_CHILD_PACK";

// About 15 MB of pack, so that its write lasts long enough to be cut off.
QList<PackEntry> LargeTable() {
  QList<PackEntry> rows;
  for (int i = 0; i < 400000; ++i)
    rows.append({QStringLiteral("Class%1.class").arg(i / 100),
                 QStringLiteral("Key number %1").arg(i), QStringLiteral("译文第%1条").arg(i)});
  return rows;
}

// In the child: saves the large pack at the path the variable names.
void SaveAsChild(const wchar_t *pack) {
  SetConsoleCtrlHandler(nullptr, FALSE); // Ctrl+C taken again, as a new group ignores it
  WriteLanguagePack(win32::FromWide(pack), LargeTable());
  ExitProcess(0);
}

// Where the system starts the thread that runs a process's console handlers: Windows' console
// host and Wine start it at this entry, with the event as its argument.
LPTHREAD_START_ROUTINE ConsoleEventEntry() {
  for (const wchar_t *module : {L"kernelbase.dll", L"kernel32.dll"})
    if (const HMODULE handle = GetModuleHandleW(module))
      if (const FARPROC entry = GetProcAddress(handle, "CtrlRoutine"))
        return reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void *>(entry));
  return nullptr;
}

// True once a file other than pack.ini is in `folder`: the save's temporary.
bool TemporaryAppeared(const std::wstring &folder) {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE)
    return false;
  bool appeared = false;
  do {
    const std::wstring name = found.cFileName;
    appeared = appeared || (name != L"." && name != L".." && name != L"pack.ini");
  } while (!appeared && FindNextFileW(search, &found));
  FindClose(search);
  return appeared;
}

TEST(InterruptedSave, ConsoleEventMidWriteLeavesNoTemporaryBehind) {
  if (const wchar_t *pack = _wgetenv(kChildVariable))
    SaveAsChild(pack);
  const LPTHREAD_START_ROUTINE entry = ConsoleEventEntry();
  if (!entry)
    GTEST_SKIP() << "this system names no entry for console events";
  wchar_t self[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  const struct {
    const char *what;
    DWORD event;
  } cases[] = {{"Ctrl+C", CTRL_C_EVENT},
               {"Ctrl+Break", CTRL_BREAK_EVENT},
               {"the console closed", CTRL_CLOSE_EVENT}};
  test::TempTree whole;
  const NativePath wholePack = whole.path("pack.ini");
  WriteLanguagePack(wholePack, LargeTable());
  const QByteArray saved = test::ReadFile(wholePack);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // The event comes at moments ever later in the save: while it writes, flushes, moves its
    // file into place, or after, which leaves the new pack whole. Each leaves one pack, whole.
    bool cutOff = false;
    for (const DWORD delay : {0, 3, 6, 10, 15, 20, 30, 45}) {
      test::TempTree tree;
      const NativePath pack = tree.write("pack.ini", kEarlier);
      const std::wstring folder = win32::WidePath(tree.root());
      ASSERT_TRUE(SetEnvironmentVariableW(kChildVariable, win32::WidePath(pack).c_str()));
      std::wstring command =
          L"\"" + std::wstring(self) +
          L"\" --gtest_filter=InterruptedSave.ConsoleEventMidWriteLeavesNoTemporaryBehind";
      STARTUPINFOW startup{};
      startup.cb = sizeof startup;
      PROCESS_INFORMATION child{};
      // A group of its own, as a console's Ctrl+C would reach this program too otherwise.
      const BOOL started =
          CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NEW_PROCESS_GROUP,
                         nullptr, nullptr, &startup, &child);
      SetEnvironmentVariableW(kChildVariable, nullptr);
      ASSERT_TRUE(started) << GetLastError();
      CloseHandle(child.hThread);
      const ULONGLONG until = GetTickCount64() + 30000;
      while (!TemporaryAppeared(folder) && GetTickCount64() < until &&
             WaitForSingleObject(child.hProcess, 0) == WAIT_TIMEOUT)
        Sleep(1);
      Sleep(delay);
      const HANDLE handlers =
          CreateRemoteThread(child.hProcess, nullptr, 0, entry,
                             reinterpret_cast<void *>(ULONG_PTR(c.event)), 0, nullptr);
      if (handlers)
        CloseHandle(handlers);
      else // only a child that has ended already takes no thread
        EXPECT_EQ(WaitForSingleObject(child.hProcess, 0), WAIT_OBJECT_0) << GetLastError();
      const bool ended = WaitForSingleObject(child.hProcess, 30000) == WAIT_OBJECT_0;
      if (!ended)
        TerminateProcess(child.hProcess, 1);
      CloseHandle(child.hProcess);
      ASSERT_TRUE(ended) << "the child did not end";
      EXPECT_EQ(
          QDir(DisplayPath(tree.root()))
              .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)
              .join(u' ')
              .toStdString(),
          "pack.ini");
      const QByteArray left = test::ReadFile(pack);
      cutOff = cutOff || left == kEarlier;
      EXPECT_TRUE(left == kEarlier || left == saved)
          << "after " << delay << " ms the pack is neither the earlier one nor the new one";
    }
    EXPECT_TRUE(cutOff) << "every save ended before the event";
  }
}

} // namespace
} // namespace brenvik
