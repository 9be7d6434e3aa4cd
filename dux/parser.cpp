/*
 * Cuts text into space, delimiter, quote and word tokens on demand: NextToken calls ReadToken
 * until it gets a kind that the options do not skip. Each read advances position_ by at least one
 * character, so the loop ends.
 */
#include "dux/parser.h"

namespace dux {

TDUXParser::TDUXParser(StringView text, TDUXParserOptions options) : text_(text), options_(std::move(options)) {}

bool TDUXParser::Skipped(TDUXTokenKind kind) const {
  switch (kind) {
    case TDUXTokenKind::Space: return options_.SkipSpaces;
    case TDUXTokenKind::Delimiter: return options_.SkipDelimiters;
    case TDUXTokenKind::LoneQuote: return options_.SkipLoneQuotes;
    default: return false;
  }
}

bool TDUXParser::NextToken(TDUXToken& token) {
  while (position_ < text_.size()) {
    token = ReadToken();
    if (!Skipped(token.Kind)) return true;
  }
  return false;
}

TDUXToken TDUXParser::ReadToken() {
  const size_t start = position_;
  const char16_t c = text_[start];
  // Spaces are tested first, so a character in several sets counts as a space before it counts as
  // a quote or delimiter.
  if (options_.Spaces.find(c) != String::npos) {
    position_ = start + 1;
    return {start, 1, TDUXTokenKind::Space};
  }
  if (options_.Quotes.find(c) != String::npos) {
    // No escapes: the first later occurrence of the same quote closes the text.
    const size_t close = options_.QuotedTextAsToken ? text_.find(c, start + 1) : StringView::npos;
    if (close == StringView::npos) {
      position_ = start + 1;
      return {start, 1, TDUXTokenKind::LoneQuote};
    }
    position_ = close + 1;
    // For a quoted "ab" at 0, stripping gives Start 1 and Length 2; otherwise Start 0 and Length
    // 4.
    if (options_.StripQuotes) return {start + 1, close - start - 1, TDUXTokenKind::QuotedText};
    return {start, close - start + 1, TDUXTokenKind::QuotedText};
  }
  if (IsDelimiter(c)) {
    position_ = start + 1;
    return {start, 1, TDUXTokenKind::Delimiter};
  }
  size_t end = start + 1;
  while (end < text_.size() && !IsDelimiter(text_[end])) ++end;
  position_ = end;
  return {start, end - start, TDUXTokenKind::Word};
}

}  // namespace dux
