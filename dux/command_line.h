// Unit DUX.Utils.CommandLine: the argument string of the process and the switch reader.
// Grammar: `/NAME`, `/NAME=value`, `-NAME` (after a switch or at the start), free text, "quoted text",
// and a switch quoted whole, "/NAME=value with blanks". A space ends an unquoted value; ';' splits a
// value into parameters; quotes have no escapes, but 2n backslashes before a closing quote read as n (the
// C runtime's rule, which QuoteArgument writes for), while an odd run stays as written.
#pragma once

#include <cstdint>
#include <vector>

#include "dux/parser.h"
#include "dux/text.h"

namespace dux {

// Trims every character with a code below 33 from both ends.
String TrimControls(StringView text);

// The argument string of a full command line: the program path (quoted or not) removed, the rest trimmed.
String ArgumentsFromCommandLine(StringView commandLine);

// The process's own argument string, read from GetCommandLineW (the Windows build only).
String GetCommandLineArguments();

class TDUXCommandLineProcessor {
 public:
  // One switch (Name without its prefix) or, with an empty Name, the leading free text.
  struct TCommand {
    String Name;
    std::vector<String> Params;  // in the order met, trimmed, never empty
  };
  using TCommands = std::vector<TCommand>;

  static TCommands Parse(StringView arguments);
};

// The switch reader's state for one parse.
class TDUXCommandLineParser : public TDUXParser {
 public:
  enum State : uint8_t { stText = 0, stArgumentStart = 1, stAfterPrefix = 2, stAfterName = 3, stValue = 4 };

  TDUXCommandLineParser(StringView arguments, TDUXCommandLineProcessor::TCommands& commands);
  void Run();

 private:
  void Handle(const TDUXToken& token);
  bool MayStartSwitch(char16_t prefix) const;
  bool TakeQuotedSwitch(StringView text);
  void HandleArgumentStart(const TDUXToken& token);
  void HandleAfterPrefix(const TDUXToken& token);
  void HandleValue(const TDUXToken& token);
  void HandleText(const TDUXToken& token);
  void AddParameter(StringView text);
  void Flush();
  bool IsDelimiterToken(const TDUXToken& token, char16_t c) const;

  State state_ = stArgumentStart;
  String buffer_;
  static constexpr size_t kNoCommand = size_t(-1);
  size_t current_ = kNoCommand;  // index into commands_, which may grow
  TDUXToken previous_{0, 0, TDUXTokenKind::Word};
  TDUXCommandLineProcessor::TCommands& commands_;
};

// Quotes a value (a path) so that this reader and the C runtime's (CommandLineToArgvW) read the same text:
// a trailing backslash is doubled. The value holds no quote.
String QuoteArgument(StringView value);

// Looks for the first switch whose name equals Name ignoring case; Value gets its parameters joined
// with ';' (empty when it has none). Value is cleared first.
bool GetSwitchValue(StringView arguments, StringView name, String& value);
bool HasSwitch(StringView arguments, StringView name);

}  // namespace dux
