// export and import over the core's exchange formats and the pack reader and writer.
#include "cli/exchange_commands.h"

#include "cli/command_line.h"
#include "exchange/exchange.h"
#include "langpack/langpack.h"
#include "langpack/pack_reader.h"
#include "messages/texts.h"

namespace brenvik::cli {

// Moves translations between a language pack and an exchange file, one function for each
// direction. Export reads the pack, writes the file and tells on stderr how many entries lack a
// translation; import reads the file and hands its entries to SavePack. Both turn away unusable or
// empty input before they write.
int ExportPack(const char *pack, const char *out, bool overwrite) {
  const NativePath outPath(out);
  RequireExchangeFormat(outPath); // before the pack is read: a mistyped name fails at once
  const LanguagePackContents contents = ReadPackFile(pack, PackUse::Exported);
  if (!contents.skippedLineNumbers.isEmpty())
    PrintLine(stderr, text::PackLinesNotExported(contents.skippedLineNumbers));
  if (contents.entries.isEmpty())
    return Refuse(text::NothingToSave());
  // No status text goes with this refusal, hence the empty string.
  if (!SaveExchangeFile(outPath, contents.entries.toList(), overwrite))
    return RefuseReplacing(out, QString());
  qsizetype untranslated = 0;
  for (qsizetype e = 0; e < contents.entries.size(); ++e)
    untranslated += contents.entries.valueUtf8(e).isEmpty();
  PrintLine(stderr, text::Exported(contents.entries.size(), untranslated));
  return kDone;
}

int ImportPack(const char *in, const char *out, bool overwrite) {
  const ImportedEntries imported = ReadExchangeFile(NativePath(in));
  // Comes first, so one undecoded line stops the import even when the other entries are good.
  RefuseToWriteUndecoded(DisplayPath(NativePath(in)), imported.undecodedLines, imported.encoding);
  if (imported.untranslated > 0)
    PrintLine(stderr, text::UntranslatedLeftOut(imported.untranslated));
  if (imported.entries.isEmpty())
    return Refuse(text::NothingToSave());
  return SavePack(imported.entries, out, overwrite);
}

} // namespace brenvik::cli
