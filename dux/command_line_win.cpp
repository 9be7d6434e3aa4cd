/*
 * Takes the program path off this process's wide command line.
 */
#include <windows.h>

#include "dux/command_line.h"

namespace dux {

String GetCommandLineArguments() {
  return ArgumentsFromCommandLine(reinterpret_cast<const char16_t*>(GetCommandLineW()));
}

}  // namespace dux
