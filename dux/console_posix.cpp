/*
 * Reads arguments as UTF-8, checks for a terminal and writes text as UTF-8; binary mode has
 * nothing to change here.
 */
#include <unistd.h>

#include "dux/console.h"

namespace dux {

std::vector<String> ProgramArguments(int argc, char** argv) {
  std::vector<String> args;
  for (int i = 1; i < argc; ++i) args.push_back(FromUtf8(argv[i]));
  return args;
}

bool IsTerminal(FILE* stream) { return isatty(fileno(stream)) != 0; }

void SetBinaryMode(FILE*) {}

void WriteText(FILE* stream, StringView text) {
  const std::string bytes = ToUtf8(text);
  std::fwrite(bytes.data(), 1, bytes.size(), stream);
}

}  // namespace dux
