// What every program of the product sets up first, and its command line, on every system.
#pragma once

#include <QByteArray>
#include <vector>

namespace brenvik {

// Call first in main(). Makes local-time conversions cheap where the C library would look at
// the zone file again each time, lets memory that one stage of a run frees serve the next, and
// on Windows puts the standard streams in binary mode (bytes go out as written: UTF-8, "\n" line
// ends) and a console's output code page to UTF-8 for as long as the program runs.
void PrepareProcess();

// The program's arguments after the program's name, as UTF-8 bytes that name files as
// NativePath does: on Windows taken from the wide command line, so that every name arrives
// whatever the code page, with "\" turned into "/".
std::vector<QByteArray> CommandLineArguments(int argc, char **argv);

} // namespace brenvik
