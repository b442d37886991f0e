// Reading language packs: the files this writer makes and those that older tools made.
#pragma once

#include "platform/files.h"

#include <QList>
#include <QString>

namespace brenvik {

// One key=value entry of a pack, under its section (a class file name).
struct PackEntry {
  QString section;
  QString key;   // the original text
  QString value; // the translation

  friend bool operator==(const PackEntry &, const PackEntry &) = default;
};

enum class PackEncoding { Utf8, Gb18030 };

// A pack as read: its entries in pack order (sections in the order of their first header, each
// section's entries in the order of their first line), merged as the writer merges rows.
struct LanguagePackContents {
  QList<PackEntry> entries;
  qsizetype skippedLines = 0; // lines that are neither blank, comment, header nor key=value
  // key=value lines above the first section header: they name no class file, so they are left
  // out of `entries` (as a program that loads packs by section never sees them) and counted here.
  qsizetype linesBeforeFirstSection = 0;
  QList<qsizetype> skippedLineNumbers; // 1-based, of both kinds above, in file order
  PackEncoding encoding = PackEncoding::Utf8;
};

// The entries of a pack's bytes: UTF-8 with or without a byte-order mark, GB18030 where the bytes
// are not valid UTF-8; CR LF or LF; blank lines and ";" comments ignored; "[name]" starts a
// section; any other line splits at its first "="; sections and keys merged without regard to
// letter case (first spelling and place kept, the later value wins); nothing trimmed. A line of
// blanks and tabs only counts as blank. A header is a line that begins with "[" and ends with
// "]"; a line beginning with "[" without a final "]" is read as any other line. Undecodable
// bytes become U+FFFD; reading never fails.
LanguagePackContents ParseLanguagePack(const QByteArray &bytes);

// ParseLanguagePack of the file at `path`. A file that cannot be opened or read throws Error.
LanguagePackContents ReadLanguagePack(const NativePath &path);

} // namespace brenvik
