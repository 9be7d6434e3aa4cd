// ini_echo FILE: loads an INI file with TDUXIniFile and prints its sections and lines back, in UTF-8
// (or through the console's own UTF-16 output on Windows).
#include <cstdio>
#include <exception>
#include <string>

#include "dux/file_system.h"
#include "dux/ini_file.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using dux::String;

void Print(FILE* stream, const String& text) {
#ifdef _WIN32
  const HANDLE handle = GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  DWORD mode = 0, written = 0;
  if (GetConsoleMode(handle, &mode)) {
    WriteConsoleW(handle, reinterpret_cast<const wchar_t*>(text.data()), DWORD(text.size()), &written, nullptr);
    return;
  }
#endif
  const std::string bytes = dux::ToUtf8(text);
  std::fwrite(bytes.data(), 1, bytes.size(), stream);
}

const char16_t* EncodingName(dux::TDUXEncoding encoding) {
  switch (encoding) {
    case dux::TDUXEncoding::Ansi: return u"ANSI";
    case dux::TDUXEncoding::Utf8: return u"UTF-8";
    case dux::TDUXEncoding::Utf16LE: return u"UTF-16 LE";
    case dux::TDUXEncoding::Utf16BE: return u"UTF-16 BE";
  }
  return u"?";
}

int Run(int argc, const std::u16string* args) {
  if (argc != 2) {
    Print(stderr, u"Usage: ini_echo FILE\n");
    return 2;
  }
  const String& fileName = args[1];
  if (!dux::FileExists(fileName)) {
    Print(stderr, u"ini_echo: cannot open \"" + fileName + u"\"\n");
    return 1;
  }
  dux::TDUXIniFile ini(fileName);
  String out = u"; " + fileName + u": " + EncodingName(ini.Encoding()) + u", " + dux::IntToStr(ini.SectionCount()) +
               u" section(s)\n";
  for (int32_t s = 0; s < ini.SectionCount(); ++s) {
    dux::TDUXIniFileSection& section = ini.Sections(s);
    out += u"[" + section.Name() + u"]\n";
    for (int32_t i = 0; i < section.Count(); ++i) out += section.Strings(i) + u"\n";
    out += u"\n";
  }
  Print(stdout, out);
  return 0;
}

int Main(int argc, const std::u16string* args) {
  try {
    return Run(argc, args);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ini_echo: %s\n", e.what());
    return 1;
  }
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  std::u16string args[3];
  for (int i = 0; i < argc && i < 3; ++i) args[i] = reinterpret_cast<const char16_t*>(argv[i]);
  return Main(argc, args);
}
#else
int main(int argc, char** argv) {
  std::u16string args[3];
  for (int i = 0; i < argc && i < 3; ++i) args[i] = dux::FromUtf8(argv[i]);
  return Main(argc, args);
}
#endif
