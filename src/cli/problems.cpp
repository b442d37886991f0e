// Translation problems on the command line.
#include "cli/problems.h"

namespace brenvik::cli {

void AddProblemsMember(std::string &out, TranslationProblems problems) {
  if (problems.empty())
    return;
  // The line ends with "}\n": the member goes before the closing brace.
  out.resize(out.size() - 2);
  out += ",\"problems\":[";
  bool first = true;
  for (TranslationProblem p : kAllTranslationProblems) {
    if (!problems.has(p))
      continue;
    if (!first)
      out += ',';
    first = false;
    out += '"';
    out += ProblemCode(p);
    out += '"';
  }
  out += "]}\n";
}

} // namespace brenvik::cli
