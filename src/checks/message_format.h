// The argument numbers of a java.text.MessageFormat pattern, read as MessageFormat reads them.
#pragma once

#include <QStringView>
#include <QVarLengthArray>

namespace brenvik {

struct MessageArguments {
  bool valid = true;               // false where MessageFormat refuses the pattern
  QVarLengthArray<int, 8> numbers; // distinct, ascending; empty when not valid
};

// The arguments of `pattern`, e.g. {0, 2} for "{2} of {0,number}". Quoted braces ("'{0}'") are
// text, not arguments. Refused: unmatched braces, an argument number that is not a
// non-negative int, an unknown format type.
MessageArguments ReadMessageArguments(QStringView pattern);

} // namespace brenvik
