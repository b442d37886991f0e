// Process set-up and the command line on Windows.
#include "platform/process.h"
#include "platform/thread_own.h"

#include "platform/win32/wide_path.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <utility>
#include <vector>
#include <windows.h>

#include <shellapi.h>

namespace brenvik {
namespace {

UINT consoleCodePage = 0; // the console's output code page before ours, to give it back

void RestoreConsoleCodePage() {
  if (consoleCodePage)
    SetConsoleOutputCP(consoleCodePage);
}

} // namespace

void PrepareProcess() {
  // Bytes go out as written: UTF-8, and "\n" without a CR put before it.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  DWORD mode;
  if (GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) ||
      GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode)) {
    consoleCodePage = GetConsoleOutputCP();
    if (consoleCodePage != CP_UTF8 && SetConsoleOutputCP(CP_UTF8))
      std::atexit(RestoreConsoleCodePage);
    else
      consoleCodePage = 0;
  }
}

std::vector<QByteArray> CommandLineArguments(int, char **) {
  std::vector<QByteArray> arguments;
  int count = 0;
  wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide)
    return arguments;
  for (int i = 1; i < count; ++i) {
    QByteArray argument = win32::FromWide(wide[i], wcslen(wide[i]));
    argument.replace('\\', '/');
    arguments.push_back(std::move(argument));
  }
  LocalFree(wide);
  return arguments;
}

} // namespace brenvik

namespace brenvik::detail {
namespace {

using PendingObjects = std::vector<std::pair<void (*)(void *), void *>>;

// Fiber-local storage calls this as each thread ends, apart from the C runtime's own order.
void WINAPI DestroyPending(void *pending) {
  auto *objects = static_cast<PendingObjects *>(pending);
  if (!objects)
    return;
  for (auto it = objects->rbegin(); it != objects->rend(); ++it)
    it->first(it->second);
  delete objects;
}

} // namespace

void DestroyAtThreadExit(void (*destroy)(void *), void *object) {
  static const DWORD slot = FlsAlloc(DestroyPending);
  auto *objects = static_cast<PendingObjects *>(FlsGetValue(slot));
  if (!objects) {
    objects = new PendingObjects;
    FlsSetValue(slot, objects);
  }
  objects->emplace_back(destroy, object);
}

} // namespace brenvik::detail
