// What the commands of brenvik-cli share: exit statuses, messages on stderr, the pack's save.
#pragma once

#include "model/rows.h"

#include <QString>
#include <cstdio>

namespace brenvik::cli {

enum Exit { kDone = 0, kFailure = 1, kUsage = 2, kRefused = 3 };

// Writes `text` and a line break to `stream`, as UTF-8.
void PrintLine(std::FILE *stream, const QString &text);

// Prints the notice on stderr; returns kRefused.
int Refuse(const QString &notice);

// The "(pass --overwrite to replace PATH)" hint, after the overwrite question, for a refused
// replacement; returns kRefused.
int RefuseReplacing(const char *path, const QString &status);

// Saves a non-empty text table as the language pack at `path` (an existing file only with
// `overwrite`), reporting on stderr as `pack` does: the status, and the rows left out.
int SavePackRows(const TextTable &rows, const char *path, bool overwrite);

} // namespace brenvik::cli
