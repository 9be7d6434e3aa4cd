// The command line is outside input: any UTF-16 text must parse without fault, and every parameter
// must come out trimmed and non-empty.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dux/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const dux::String line = dux::DecodeUtf16LE(std::string_view(reinterpret_cast<const char*>(data), size));
  const dux::String arguments = dux::ArgumentsFromCommandLine(line);
  if (arguments.size() > line.size()) __builtin_trap();
  for (const dux::StringView source : {dux::StringView(line), dux::StringView(arguments)}) {
    for (const auto& command : dux::TDUXCommandLineProcessor::Parse(source)) {
      for (const dux::String& parameter : command.Params) {
        if (parameter.empty() || parameter.front() < 33 || parameter.back() < 33) __builtin_trap();
      }
    }
    dux::String value;
    for (const char16_t* name : {u"AUTO", u"PATH", u"SKIPUAC", u""}) dux::GetSwitchValue(source, name, value);
  }
  return 0;
}
