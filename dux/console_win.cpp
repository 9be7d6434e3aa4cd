/*
 * Windows versions: arguments come from the wide command line split by CommandLineToArgvW, and
 * text for a console goes out through WriteConsoleW as UTF-16.
 */
#include <windows.h>
// After windows.h, which it needs.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include "dux/console.h"
#include "dux/win/handle.h"

namespace dux {

std::vector<String> ProgramArguments(int, char**) {
  std::vector<String> args;
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  const win::UniqueHLocal owner(argv);
  if (!argv) return args;
  // Index 0 is the program itself.
  for (int i = 1; i < count; ++i) args.emplace_back(reinterpret_cast<const char16_t*>(argv[i]));
  return args;
}

bool IsTerminal(FILE* stream) { return _isatty(_fileno(stream)) != 0; }

void SetBinaryMode(FILE* stream) { _setmode(_fileno(stream), _O_BINARY); }

void WriteText(FILE* stream, StringView text) {
  const HANDLE handle = GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  DWORD mode = 0, written = 0;
  // GetConsoleMode fails for a redirected handle, so only a real console gets UTF-16; files and
  // pipes get UTF-8 bytes.
  if ((stream == stdout || stream == stderr) && GetConsoleMode(handle, &mode)) {
    // Flushing first keeps text written earlier through stdio ahead of this console write.
    std::fflush(stream);
    WriteConsoleW(handle, reinterpret_cast<const wchar_t*>(text.data()), DWORD(text.size()), &written, nullptr);
    return;
  }
  const std::string bytes = ToUtf8(text);
  std::fwrite(bytes.data(), 1, bytes.size(), stream);
}

}  // namespace dux
