// TDUXParser: a small tokenizer over a UTF-16 text, configured by three character sets and a few flags.
// The command-line reader uses it twice: once to step over the program path, once to split switches.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dux/text.h"

namespace dux {

enum class TDUXTokenKind : uint8_t { Space = 1, Delimiter = 2, LoneQuote = 3, QuotedText = 4, Word = 5 };

struct TDUXToken {
  size_t Start = 0;
  size_t Length = 0;
  TDUXTokenKind Kind = TDUXTokenKind::Word;
};

struct TDUXParserOptions {
  String Delimiters;
  String Quotes;
  String Spaces;
  bool QuotedTextAsToken = false;  // a quote with a matching closing quote makes one token
  bool StripQuotes = false;        // such a token covers only the characters between the quotes
  bool SkipDelimiters = false;
  bool SkipSpaces = false;
  bool SkipLoneQuotes = false;
};

class TDUXParser {
 public:
  // The parser keeps a view of text; the caller keeps the text alive.
  TDUXParser(StringView text, TDUXParserOptions options);
  virtual ~TDUXParser() = default;

  // Reads the next token that the skip flags do not name; false at the end of the text.
  bool NextToken(TDUXToken& token);
  // Where the next token starts (past a closing quote after quoted text).
  size_t Position() const { return position_; }
  StringView TokenText(const TDUXToken& token) const { return text_.substr(token.Start, token.Length); }
  StringView Text() const { return text_; }

  bool IsDelimiter(char16_t c) const { return options_.Delimiters.find(c) != String::npos; }

 private:
  TDUXToken ReadToken();
  bool Skipped(TDUXTokenKind kind) const;

  StringView text_;
  TDUXParserOptions options_;
  size_t position_ = 0;
};

}  // namespace dux
