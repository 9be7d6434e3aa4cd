// The few console dealings of the command-line tools that differ between the builds: the program's
// arguments as UTF-16, terminals, binary output and text for a person to read.
#pragma once

#include <cstdio>
#include <vector>

#include "dux/text.h"

namespace dux {

// The program's arguments without the program itself: natively argv read as UTF-8, on Windows the wide
// command line (argv there holds ANSI text), split as the C runtime splits it.
std::vector<String> ProgramArguments(int argc, char** argv);
// True when the stream goes to a terminal or console.
bool IsTerminal(FILE* stream);
// Bytes pass unchanged (no CR before LF on Windows).
void SetBinaryMode(FILE* stream);
// Writes text for a person: to a Windows console as UTF-16, anywhere else as UTF-8.
void WriteText(FILE* stream, StringView text);

}  // namespace dux
