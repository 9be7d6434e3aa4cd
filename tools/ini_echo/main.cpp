// ini_echo FILE: loads an INI file with TDUXIniFile and prints its sections and lines back, in UTF-8
// (or through the console's own UTF-16 output on Windows).
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "dux/console.h"
#include "dux/file_system.h"
#include "dux/ini_file.h"

namespace {

using dux::String;

void Print(FILE* stream, const String& text) { dux::WriteText(stream, text); }

// Gives the label for the encoding the INI loader reports, as shown in the header line; any value
// outside the four named cases prints as "?".
const char16_t* EncodingName(dux::TDUXEncoding encoding) {
  switch (encoding) {
    case dux::TDUXEncoding::Ansi: return u"ANSI";
    case dux::TDUXEncoding::Utf8: return u"UTF-8";
    case dux::TDUXEncoding::Utf16LE: return u"UTF-16 LE";
    case dux::TDUXEncoding::Utf16BE: return u"UTF-16 BE";
  }
  return u"?";
}

// Returns 2 for a wrong argument count, 1 for a missing file and 0 after printing. The whole
// output is built in one string and written once, so a failure while reading the file leaves
// stdout empty.
int Run(const std::vector<String>& args) {
  if (args.size() != 1) {
    Print(stderr, u"Usage: ini_echo FILE\n");
    return 2;
  }
  const String& fileName = args[0];
  if (!dux::FileExists(fileName)) {
    Print(stderr, u"ini_echo: cannot open \"" + fileName + u"\"\n");
    return 1;
  }
  dux::TDUXIniFile ini(fileName);
  String out = u"; " + fileName + u": " + EncodingName(ini.Encoding()) + u", " + dux::IntToStr(ini.SectionCount()) +
               u" section(s)\n";
  // Each section prints as its bracketed name, then its stored lines as they are, then one blank
  // line.
  for (int32_t s = 0; s < ini.SectionCount(); ++s) {
    dux::TDUXIniFileSection& section = ini.Sections(s);
    out += u"[" + section.Name() + u"]\n";
    for (int32_t i = 0; i < section.Count(); ++i) out += section.Strings(i) + u"\n";
    out += u"\n";
  }
  Print(stdout, out);
  return 0;
}

// Only exceptions derived from std::exception become a message on stderr and exit code 1; any
// other exception propagates out of main.
int Main(const std::vector<String>& args) {
  try {
    return Run(args);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ini_echo: %s\n", e.what());
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) { return Main(dux::ProgramArguments(argc, argv)); }
