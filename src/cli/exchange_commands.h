// export and import: a pack out to the files of translation platforms, and such a file back.
#pragma once

#include "langpack/pack_reader.h"
#include "platform/files.h"

namespace brenvik::cli {

// Declares the two conversions between a language pack and the files of translation platforms, and
// holds the help text of each. The texts are constexpr, so the command table can be built from
// them at compile time, and inline, so several sources may include them. ParseArguments prints
// them on stdout for --help, UsageError on stderr. They state formats and rules that other code
// carries out, so a change there needs the same change here.
inline constexpr char kExportHelp[] =
    "usage: brenvik-cli export PACK OUT [--overwrite]\n"
    "Writes the entries of the language pack PACK to OUT, in pack order, in the format that\n"
    "OUT's extension names:\n"
    "  .json          ParaTranz: an array of {\"key\",\"original\",\"translation\",\"context\"};\n"
    "                 the key is SECTION:ORIGINAL (a \"\\\" or \":\" of the section preceded by\n"
    "                 \"\\\"), the context the section (the class file)\n"
    "  .csv           columns section, original, translation under a header row; RFC 4180\n"
    "                 quoting, UTF-8 with a byte-order mark, CR LF\n"
    "  .xlf, .xliff   XLIFF 1.2 (en to zh-CN): one <file> per section, a <trans-unit> with\n"
    "                 <source> and <target> per entry\n"
    "  .po            gettext PO: msgctxt the section, msgid the original, msgstr the\n"
    "                 translation\n"
    "An existing OUT is replaced only with --overwrite, in one step. 'import' reads OUT back.\n";

// Covers two code paths: Run calls ImportPack when IN is a file and ImportModpack when it is a
// folder. Giving --overwrite with a folder is a usage error there, which is what the last line of
// the text is about.
inline constexpr char kImportHelp[] =
    "usage: brenvik-cli import IN OUT.ini [--overwrite]\n"
    "Reads IN, a file as 'export' writes it (ParaTranz JSON, CSV, XLIFF or PO, by its\n"
    "extension), and writes its entries as the language pack OUT.ini, merged as 'pack' merges\n"
    "them. An entry with an empty translation (in PO also a fuzzy one) is untranslated: left\n"
    "out and counted. CSV columns are found by the header's names; a CSV's encoding is told as\n"
    "a pack's is (see 'check --help'). A malformed IN, or one with bytes its encoding cannot\n"
    "decode, gives a message naming the file and the lines (JSON: the entry), exit status 1,\n"
    "and nothing is written. An existing OUT.ini is replaced only with --overwrite, in one\n"
    "step.\n"
    "IN may be a folder as 'todo --modpack --output' writes one: each of its folders <mod id>\n"
    "holds the files of one mod, whose translations are added to OUT/<mod id>.ini (made when\n"
    "missing; the entries there kept, an imported translation of the same text winning).\n"
    "Every file is read before any pack is written; --overwrite does not apply.\n";

// `brenvik-cli export PACK OUT`: returns the exit status; a failure throws Error.
int ExportPack(const char *pack, const char *out, bool overwrite);

// `brenvik-cli import IN OUT.ini`: returns the exit status; a failure throws Error.
int ImportPack(const char *in, const char *out, bool overwrite);

} // namespace brenvik::cli
