/*
 * Checks the switch reader, the program-path split, QuoteArgument and TDUXParser's token kinds
 * through tables of inputs and expected results. Show renders a parse as NAME{p1|p2} per command,
 * with an empty name for free text, so each row compares one string; the Windows-only test reads
 * the real process command line.
 */
#include "dux/command_line.h"

#include <gtest/gtest.h>

namespace dux {
namespace {

// "NAME{p1|p2} {free}" for a parsed list, so that a table row shows the whole result.
std::string Show(StringView arguments) {
  std::string out;
  for (const TDUXCommandLineProcessor::TCommand& command : TDUXCommandLineProcessor::Parse(arguments)) {
    if (!out.empty()) out += ' ';
    out += ToUtf8(command.Name) + '{';
    // Parameters are joined with '|' so that a ';' or blank inside one stays visible.
    for (size_t i = 0; i < command.Params.size(); ++i) out += (i ? "|" : "") + ToUtf8(command.Params[i]);
    out += '}';
  }
  return out;
}

// Rows cover switches, values with blanks and ';', '-' after text, lone quotes, drive paths,
// CR/LF, switches quoted whole and the backslash rule before a closing quote.
TEST(CommandLine, ParsesSwitchesAndFreeText) {
  struct Case {
    const char16_t* arguments;
    const char* parsed;
  } cases[] = {
      {u"", ""},
      {u"/PATH=\"C:\\Program Files\\VORN\\\" /AUTO", "PATH{C:\\Program Files\\VORN\\} AUTO{}"},
      {u"/SKIPUAC=1234 rest", "SKIPUAC{1234} {rest}"},
      {u"/X=a-b/c=d", "X{a-b/c=d}"},
      {u"/X=a;b;;c;", "X{a|b|c}"},
      {u"/AUTO D:\\Dir", "AUTO{D:\\Dir}"},
      {u"/AUTO free text", "AUTO{free text}"},
      {u"foo bar", "{foo bar}"},
      {u"foo  bar", "{foo  bar}"},
      {u"foo -x", "{foo -x}"},
      {u"foo /x", "{foo} x{}"},
      {u"-AUTO -SILENT", "AUTO{} SILENT{}"},
      {u"/A -x", "A{} x{}"},
      {u"/AUTO=C:\\Program Files\\X", "AUTO{C:\\Program} {Files\\X}"},
      {u"/auto /Silent", "auto{} Silent{}"},
      {u"\"a b\" c", "{a b|c}"},
      {u"/A=\"x y\";z", "A{x y|z}"},
      {u"/A=x\"y", "A{x\"y}"},  // quotes do not end a word
      {u"/A=\"y", "A{y}"},      // a lone quote in a value is dropped
      {u"/A \"open", "A{\"open}"},
      {u"/A=x\ty", "A{x\ty}"},
      {u"/ A", "{/ A}"},
      {u"// A", "{// A}"},
      {u"C:\\a D:\\b \\\\srv\\share", "{C:\\a|D:\\b|\\\\srv\\share}"},
      {u"foo\r\nbar", "{foo|bar}"},
      {u"/A=1 /A=2", "A{1} A{2}"},
      {u"/A=", "A{}"},
      {u"/A=x=", "A{x=}"},
      // A switch quoted whole, as launchers that quote every argument write it.
      {u"\"/AUTO=C:\\Apps X\\VORN\" /SILENT", "AUTO{C:\\Apps X\\VORN} SILENT{}"},
      {u"\"/AUTO\" \"/SILENT\"", "AUTO{} SILENT{}"},
      {u"\"-AUTO=C:\\a b\" x", "AUTO{C:\\a b} {x}"},
      {u"/SKIPUAC=5 \"/PATH=C:\\a b\\\\\" \"/AUTO\"", "SKIPUAC{5} PATH{C:\\a b\\} AUTO{}"},
      {u"\"/AUTO\" D:\\Dir", "AUTO{D:\\Dir}"},
      {u"\"/A=x;y\"", "A{x;y}"},
      {u"\"/A=\"", "A{}"},
      {u"foo \"-x=1\"", "{foo|-x=1}"},  // '-' after free text is text, quoted or not
      {u"\"/A B\" \"/\" \"/=x\" \"/A;B=x\"", "{/A B|/|/=x|/A;B=x}"},
      // Before a closing quote 2n backslashes read as n (the C runtime's rule); an odd run stays.
      {u"/PATH=\"C:\\a b\\\\\" /AUTO", "PATH{C:\\a b\\} AUTO{}"},
      {u"/PATH=\"C:\\\\\\\\\"", "PATH{C:\\\\}"},
      {u"/PATH=\"C:\\a\\\\\\\"", "PATH{C:\\a\\\\\\}"},
      {u"\"a\\\\b\"", "{a\\\\b}"},
  };
  // The input is streamed on failure so that the failing row can be found.
  for (const Case& c : cases) EXPECT_EQ(Show(c.arguments), c.parsed) << ToUtf8(c.arguments);
}

// Name matching ignores case beyond ASCII too, as the row with ä shows; a longer name such as
// SKIPUACX does not match.
TEST(CommandLine, GetSwitchValueTakesTheFirstMatchIgnoringCase) {
  struct Case {
    const char16_t* arguments;
    const char16_t* name;
    bool found;
    const char16_t* value;
  } cases[] = {
      {u"/SKIPUAC=1234 rest", u"skipuac", true, u"1234"},
      {u"/PATH=\"C:\\Program Files\\VORN\\\" /AUTO", u"PATH", true, u"C:\\Program Files\\VORN\\"},
      {u"/PATH=\"C:\\Program Files\\VORN\\\" /AUTO", u"Auto", true, u""},
      {u"/X=a;b;;c", u"X", true, u"a;b;c"},
      {u"/A=1 /a=2", u"A", true, u"1"},
      {u"/SKIPUACX=1", u"SKIPUAC", false, u""},
      {u"foo -SILENT", u"SILENT", false, u""},
      {u"/AUTO=C:\\Program Files\\X", u"AUTO", true, u"C:\\Program"},
      {u"/\u00e4bc=1", u"\u00c4BC", true, u"1"},
      {u"\"/AUTO=C:\\Apps X\\VORN\" /SILENT", u"AUTO", true, u"C:\\Apps X\\VORN"},
      {u"\"/AUTO=C:\\Apps X\\VORN\" /SILENT", u"SILENT", true, u""},
  };
  for (const Case& c : cases) {
    // value starts stale to show that GetSwitchValue clears it, also when nothing is found.
    String value = u"stale";
    EXPECT_EQ(GetSwitchValue(c.arguments, c.name, value), c.found) << ToUtf8(c.arguments);
    EXPECT_EQ(value, c.value) << ToUtf8(c.arguments);
    // HasSwitch must agree with GetSwitchValue's result on every row.
    EXPECT_EQ(HasSwitch(c.arguments, c.name), c.found);
  }
}

// The relaunch writes its folder so that the C runtime's reading (a trailing backslash before the closing
// quote escapes it unless doubled) and ours agree; ours still reads what earlier releases wrote.
TEST(CommandLine, QuotedFoldersReadBackAsWritten) {
  struct Case {
    const char16_t* folder;
    const char16_t* quoted;
  } cases[] = {
      {u"C:\\Program Files\\VORN\\", u"\"C:\\Program Files\\VORN\\\\\""},
      {u"C:\\", u"\"C:\\\\\""},
      {u"C:\\VORN", u"\"C:\\VORN\""},
      {u"\\\\srv\\share\\a\\\\", u"\"\\\\srv\\share\\a\\\\\\\\\""},
  };
  // Each folder must come back unchanged from QuoteArgument, both after "/PATH=" and with the
  // whole switch quoted.
  for (const Case& c : cases) {
    EXPECT_EQ(QuoteArgument(c.folder), c.quoted);
    String read;
    // Here the quoted folder is the value after "/PATH=", and a blank before "/AUTO" ends it.
    EXPECT_TRUE(GetSwitchValue(u"/PATH=" + QuoteArgument(c.folder) + u" /AUTO", u"PATH", read));
    EXPECT_EQ(read, c.folder);
    // substr(1) drops the opening quote, which moves in front of "/PATH=", giving the switch
    // quoted whole that TakeQuotedSwitch reads.
    EXPECT_TRUE(GetSwitchValue(u"\"/PATH=" + QuoteArgument(c.folder).substr(1) + u" /AUTO", u"PATH", read));
    EXPECT_EQ(read, c.folder) << "quoted whole";
  }
}

TEST(CommandLine, ArgumentsDropTheProgramPath) {
  struct Case {
    const char16_t* line;
    const char16_t* arguments;
  } cases[] = {
      {u"", u""},
      {u"  \t ", u""},
      {u"Setup.exe", u""},
      {u"\"C:\\x y\\Setup.exe\"", u""},
      {u"\"C:\\x y\\Setup.exe\" /AUTO /SILENT ", u"/AUTO /SILENT"},
      {u"Setup.exe /auto /silent", u"/auto /silent"},
      {u"\"C:\\x y\\Setup.exe\"/AUTO", u"/AUTO"},
      {u"'C:\\x y\\Setup.exe' /AUTO", u"/AUTO"},
      {u"\r\n Setup.exe \r\n /PATH=\"C:\\a b\\\" \r\n", u"/PATH=\"C:\\a b\\\""},
      // Only space, CR and LF end an unquoted path; a TAB is part of it.
      {u"Setup.exe\t/AUTO", u""},
      // An unclosed quote is stepped over alone.
      {u"\"C:\\x y\\Setup.exe /AUTO", u"C:\\x y\\Setup.exe /AUTO"},
  };
  // The first token, bare or in either quote, is the program path; the rest comes back trimmed.
  for (const Case& c : cases) EXPECT_EQ(ArgumentsFromCommandLine(c.line), c.arguments) << ToUtf8(c.line);
}

#ifdef _WIN32
TEST(CommandLine, OwnArgumentsLeaveOutTheProgramPath) {
  const String arguments = GetCommandLineArguments();
  // The test binary's name must not appear, and the result must already be trimmed of controls at
  // both ends.
  EXPECT_EQ(arguments.find(u"dux_tests"), String::npos) << ToUtf8(arguments);
  EXPECT_EQ(arguments, TrimControls(arguments));
}
#endif

// Token kinds print as their numbers; the rows show 1 for a space, 2 a delimiter, 3 a lone quote,
// 4 quoted text and 5 a word.
TEST(Parser, TokenKindsAndSkipping) {
  TDUXParserOptions options;
  options.Delimiters = u",";
  options.Quotes = u"'";
  options.Spaces = u" ";
  options.QuotedTextAsToken = true;
  struct Case {
    bool strip, skipSpaces, skipDelimiters;
    const char* tokens;
  } cases[] = {
      {false, false, false, "5[a b] 2[,] 1[ ] 4['x,y'] 2[,] 3['] 5[z]"},
      {true, true, true, "5[a b] 4[x,y] 3['] 5[z]"},
  };
  // The same options run twice: first keeping quotes, spaces and delimiters, then stripping quotes
  // and skipping the other two; the unclosed quote before z comes as a lone quote both times.
  for (const Case& c : cases) {
    options.StripQuotes = c.strip, options.SkipSpaces = c.skipSpaces, options.SkipDelimiters = c.skipDelimiters;
    // With the blank a space but not a delimiter, "a b" is one word; only the blank after the
    // comma comes as a space token.
    TDUXParser parser(u"a b, 'x,y','z", options);
    std::string shown;
    TDUXToken token;
    while (parser.NextToken(token)) {
      shown +=
          (shown.empty() ? "" : " ") + std::to_string(int(token.Kind)) + "[" + ToUtf8(parser.TokenText(token)) + "]";
    }
    EXPECT_EQ(shown, c.tokens);
  }
}

}  // namespace
}  // namespace dux
