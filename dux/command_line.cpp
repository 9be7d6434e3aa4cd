/*
 * Splits the program path off a command line and reads the rest as switches and free text.
 * TDUXCommandLineParser walks TDUXParser's tokens through a small state machine: text builds up in
 * buffer_, and Flush turns it into a parameter of the command at current_. Free text after a bare
 * switch joins that switch; after a value ended by a blank, it opens an unnamed command.
 */
#include "dux/command_line.h"

#include "dux/case_map.h"

namespace dux {

String TrimControls(StringView text) {
  size_t begin = 0, end = text.size();
  while (begin < end && text[begin] < 33) ++begin;
  while (end > begin && text[end - 1] < 33) --end;
  return String(text.substr(begin, end - begin));
}

String ArgumentsFromCommandLine(StringView commandLine) {
  const String line = TrimControls(commandLine);
  TDUXParserOptions options;
  // TAB is among the Spaces but not the Delimiters, so an unquoted program path runs on through a
  // TAB; the explicit length keeps the NUL in Spaces.
  options.Delimiters = u" \r\n";
  options.Quotes = u"\"'";
  options.Spaces = String(u" \r\n\t\0", 5);
  options.QuotedTextAsToken = true;
  options.StripQuotes = true;
  options.SkipSpaces = true;
  TDUXParser parser(line, options);
  TDUXToken token;
  if (!parser.NextToken(token)) return String();
  // Whatever follows the first token, the program path, is the argument string.
  return TrimControls(StringView(line).substr(parser.Position()));
}

namespace {

TDUXParserOptions SwitchOptions() {
  TDUXParserOptions options;
  // The blank is a delimiter and SkipSpaces stays off, so blanks stay tokens that end values and
  // free-text runs.
  options.Delimiters = u"-/=; \r\n";
  options.Quotes = u"\"";
  options.Spaces = u" ";
  options.QuotedTextAsToken = true;
  options.StripQuotes = true;
  return options;
}

bool HasDrivePart(StringView word) {
  return (word.size() >= 2 && word[1] == u':') || (word.size() >= 2 && word[0] == u'\\' && word[1] == u'\\');
}

// Quoted text that ends in 2n backslashes was written for the C runtime's reading (QuoteArgument), which
// makes them n; an odd run ("C:\Dir\" as earlier releases wrote it) stays as it is.
String UnescapeClosingBackslashes(StringView text) {
  size_t run = 0;
  while (run < text.size() && text[text.size() - 1 - run] == u'\\') ++run;
  if (run == 0 || run % 2 != 0) return String(text);
  return String(text.substr(0, text.size() - run / 2));
}

}  // namespace

TDUXCommandLineParser::TDUXCommandLineParser(StringView arguments, TDUXCommandLineProcessor::TCommands& commands)
    : TDUXParser(arguments, SwitchOptions()), commands_(commands) {}

void TDUXCommandLineParser::Run() {
  TDUXToken token;
  while (NextToken(token)) {
    Handle(token);
    // previous_ is set after Handle, so handlers see the token before the current one, usually the
    // blank or prefix they have to put back into text.
    previous_ = token;
  }
  Flush();
}

bool TDUXCommandLineParser::IsDelimiterToken(const TDUXToken& token, char16_t c) const {
  return token.Kind == TDUXTokenKind::Delimiter && Text()[token.Start] == c;
}

void TDUXCommandLineParser::Handle(const TDUXToken& token) {
  switch (state_) {
    case stArgumentStart: HandleArgumentStart(token); break;
    case stAfterPrefix: HandleAfterPrefix(token); break;
    case stAfterName:
      if (IsDelimiterToken(token, u'=')) {
        state_ = stValue;
      } else {
        state_ = stText;
        HandleText(token);
      }
      break;
    case stValue: HandleValue(token); break;
    case stText: HandleText(token); break;
  }
}

bool TDUXCommandLineParser::MayStartSwitch(char16_t prefix) const {
  // '-' starts a switch only where no free text can be continuing ("foo -x" stays text).
  return prefix == u'/' || (prefix == u'-' && (!commands_.empty() || buffer_.empty()));
}

void TDUXCommandLineParser::HandleArgumentStart(const TDUXToken& token) {
  if (token.Kind == TDUXTokenKind::Delimiter && MayStartSwitch(Text()[token.Start])) {
    state_ = stAfterPrefix;
    return;
  }
  if (token.Kind == TDUXTokenKind::QuotedText && TakeQuotedSwitch(TokenText(token))) return;
  state_ = stText;
  // The token before, normally the blank that ended the last piece, is put back, so "foo  bar"
  // stays one parameter with both blanks.
  buffer_ += TokenText(previous_);
  HandleText(token);
}

// Launchers that quote every argument write "/AUTO=C:\Apps X\VORN": a switch with its value, the value
// running to the closing quote; "/NAME" alone is the bare switch. Anything else quoted stays text.
bool TDUXCommandLineParser::TakeQuotedSwitch(StringView text) {
  if (text.size() < 2 || !MayStartSwitch(text[0])) return false;
  size_t nameEnd = 1;
  while (nameEnd < text.size() && !IsDelimiter(text[nameEnd])) ++nameEnd;
  // Rejected: an empty name ("/", "/=x") and a name ended by anything but '=' ("/A B", "/A;B=x");
  // these stay quoted text.
  if (nameEnd == 1 || (nameEnd < text.size() && text[nameEnd] != u'=')) return false;
  Flush();
  commands_.push_back({String(text.substr(1, nameEnd - 1)), {}});
  current_ = commands_.size() - 1;
  if (nameEnd == text.size()) {
    state_ = stAfterName;
    return true;
  }
  // The value becomes one parameter, so ';' does not split a switch quoted whole.
  AddParameter(UnescapeClosingBackslashes(text.substr(nameEnd + 1)));
  state_ = stValue;
  return true;
}

void TDUXCommandLineParser::HandleAfterPrefix(const TDUXToken& token) {
  if (token.Kind == TDUXTokenKind::Word) {
    Flush();
    commands_.push_back({String(TokenText(token)), {}});
    current_ = commands_.size() - 1;
    state_ = stAfterName;
    return;
  }
  state_ = stText;
  // A prefix followed by no word becomes text; the blank keeps it apart from text already in
  // buffer_ and is trimmed away when there is none, so "/ A" reads "/ A".
  buffer_ += u' ';
  buffer_ += TokenText(previous_);
  HandleText(token);
}

void TDUXCommandLineParser::HandleValue(const TDUXToken& token) {
  switch (token.Kind) {
    case TDUXTokenKind::Space:
      Flush();
      // A blank ends the value and the switch, so later free text opens an unnamed command, as in
      // "/SKIPUAC=1234 rest".
      current_ = kNoCommand;
      state_ = stArgumentStart;
      break;
    case TDUXTokenKind::Delimiter:
      if (IsDelimiterToken(token, u';')) {
        Flush();
      } else {
        // Other delimiters are value text, as in "/X=a-b/c=d".
        buffer_ += TokenText(token);
      }
      break;
    case TDUXTokenKind::LoneQuote: break;
    case TDUXTokenKind::QuotedText:
    case TDUXTokenKind::Word: HandleText(token); break;
  }
}

void TDUXCommandLineParser::HandleText(const TDUXToken& token) {
  const StringView text = TokenText(token);
  switch (token.Kind) {
    // buffer_ is kept, so the next plain word continues the same parameter unless a switch starts
    // first.
    case TDUXTokenKind::Space: state_ = stArgumentStart; break;
    case TDUXTokenKind::Delimiter:
    case TDUXTokenKind::LoneQuote:
      if (text == u"\r" || text == u"\n") {
        Flush();
      } else {
        buffer_ += text;
      }
      break;
    case TDUXTokenKind::QuotedText:
      Flush();
      AddParameter(UnescapeClosingBackslashes(text));
      break;
    case TDUXTokenKind::Word:
      // A drive or UNC path starts a parameter of its own: "C:\a D:\b" gives two.
      if (HasDrivePart(text)) Flush();
      buffer_ += text;
      break;
  }
}

void TDUXCommandLineParser::AddParameter(StringView text) {
  String parameter = TrimControls(text);
  // Empty pieces, as from ";;" or a trailing ';', are dropped.
  if (parameter.empty()) return;
  if (current_ == kNoCommand) {
    // Text with no switch before it, or after a value ended by a blank, goes to a new unnamed
    // command.
    commands_.push_back({});
    current_ = commands_.size() - 1;
  }
  commands_[current_].Params.push_back(std::move(parameter));
}

void TDUXCommandLineParser::Flush() {
  AddParameter(buffer_);
  buffer_.clear();
}

TDUXCommandLineProcessor::TCommands TDUXCommandLineProcessor::Parse(StringView arguments) {
  TCommands commands;
  TDUXCommandLineParser(arguments, commands).Run();
  return commands;
}

bool GetSwitchValue(StringView arguments, StringView name, String& value) {
  value.clear();
  for (const TDUXCommandLineProcessor::TCommand& command : TDUXCommandLineProcessor::Parse(arguments)) {
    if (!SameText(command.Name, name)) continue;
    for (size_t i = 0; i < command.Params.size(); ++i) {
      if (i > 0) value += u';';
      value += command.Params[i];
    }
    return true;
  }
  return false;
}

String QuoteArgument(StringView value) {
  size_t run = 0;
  while (run < value.size() && value[value.size() - 1 - run] == u'\\') ++run;
  String quoted = u"\"";
  quoted += value;
  quoted.append(run, u'\\');
  quoted += u'"';
  return quoted;
}

bool HasSwitch(StringView arguments, StringView name) {
  String ignored;
  return GetSwitchValue(arguments, name, ignored);
}

}  // namespace dux
