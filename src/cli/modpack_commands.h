// brenvik-cli mods, modpack, todo --modpack and import of a modpack's folder: every mod of a
// modpack at once, a pack per mod.
#pragma once

#include "exchange/exchange.h"

#include <optional>

namespace brenvik::cli {

// Runs the command when argv[1] is mods or modpack (options, --help and usage errors included)
// and returns its exit status; nothing for any other command. Errors are thrown as Error.
std::optional<int> RunModpackCommand(int argc, char **argv);

// `todo --modpack PACKS_DIR MODS_DIR`: the worklist of every mod, each line with its "mod"; with
// `outputDir`, written instead as a file per mod in `format`, at ModWorklistPath.
int TodoModpack(const char *packsDir, const char *modsDir, bool all, const char *outputDir,
                ExchangeFormat format, bool overwrite);

// `import IN_DIR OUT_DIR`: each folder "<id>" of IN_DIR, its exchange files read as `import` reads
// one, added to the pack "<OUT_DIR>/<id>.ini" (made when missing; its entries kept, the imported
// values winning).
int ImportModpack(const char *inDir, const char *outDir);

} // namespace brenvik::cli
