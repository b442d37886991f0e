// Reading language packs: the files this writer makes and those that older tools made.
#pragma once

#include "langpack/pack_entries.h"
#include "platform/files.h"
#include "text/text_encoding.h"

#include <QList>
#include <QString>

namespace brenvik {

// A pack as read: its entries in pack order (sections in the order of their first header, each
// section's entries in the order of their first line), merged as the writer merges rows.
struct LanguagePackContents {
  PackEntries entries;
  qsizetype skippedLines = 0; // lines that are neither blank, comment, header nor key=value
  // key=value lines above the first section header: they name no class file, so they are left
  // out of `entries` (as a program that loads packs by section never sees them) and counted here.
  qsizetype linesBeforeFirstSection = 0;
  QList<qsizetype> skippedLineNumbers; // 1-based, of both kinds above, in file order
  TextEncoding encoding = TextEncoding::Utf8;
  // 1-based numbers of the lines that hold bytes the encoding could not decode (each such place
  // reads as U+FFFD): a pack read with any is not the pack as its translator wrote it.
  QList<qsizetype> undecodedLineNumbers;
};

// The entries of a pack's bytes, in the encoding DetectTextEncoding decides for the whole file
// (UTF-8, GB18030, or UTF-16 after its byte-order mark); lines end at CR LF, LF or CR, and
// U+FEFF at the start of a line is no part of it (two packs joined keep their headers). Blank
// lines and ";" comments are ignored; "[name]" starts a section; any other line splits at its
// first "="; sections and keys merged without regard to letter case (first spelling and place
// kept, the later value wins); nothing trimmed. A line of blanks and tabs only counts as blank.
// A header is a line that begins with "[" and ends with "]"; a line beginning with "[" without a
// final "]" is read as any other line. Undecodable bytes become U+FFFD and their lines are
// listed; reading never fails.
LanguagePackContents ParseLanguagePack(const QByteArray &bytes);

// ParseLanguagePack of the file at `path`. A file that cannot be opened or read throws Error.
LanguagePackContents ReadLanguagePack(const NativePath &path);

} // namespace brenvik
