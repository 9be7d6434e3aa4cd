/*
 * Turns XML bytes into a TDUXXmlDocument in two stages. DecodeXmlText picks the encoding from a
 * byte-order mark, the UTF-16 form of "<?", or the declaration, and decodes to UTF-16 with line
 * ends normalised. TDUXXmlReader then makes one pass that builds elements on an explicit stack of
 * open ones and reports well-formedness as a bool. A second top-level element throws EDUXXmlError
 * instead. The Load methods clear the previous root, run the reader and record the result in
 * wellFormed_.
 */
#include "dux/xml_reader.h"

#include <unordered_set>

namespace dux {
namespace {

// Unknown is an encoding named by the declaration that is not supported; DecodeXmlText gives
// nothing for it.
enum class XmlEncoding { Utf8, Utf16LE, Utf16BE, Latin1, Unknown };

// Only A to Z are lowered, so declared names compare without case while other bytes pass
// unchanged.
std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return out;
}

bool IsXmlSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// The encoding named by the declaration at the start of an 8-bit document; empty when it names none.
std::string DeclaredEncoding(std::string_view bytes) {
  // A declaration counts only at the very first byte.
  if (!bytes.starts_with("<?xml")) return {};
  // Without "?>" the find gives npos and the whole input is searched.
  const std::string_view declaration = bytes.substr(0, bytes.find("?>"));
  size_t i = declaration.find("encoding");
  if (i == std::string_view::npos) return {};
  // Steps over the eight letters of "encoding".
  i += 8;
  while (i < declaration.size() && IsXmlSpace(char16_t(declaration[i]))) ++i;
  if (i >= declaration.size() || declaration[i] != '=') return {};
  ++i;
  while (i < declaration.size() && IsXmlSpace(char16_t(declaration[i]))) ++i;
  if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\'')) return {};
  // The value ends at the same kind of quote it began with: encoding='UTF-8' gives "utf-8".
  const size_t end = declaration.find(declaration[i], i + 1);
  if (end == std::string_view::npos) return {};
  return AsciiLower(declaration.substr(i + 1, end - i - 1));
}

// Strips a byte-order mark from bytes and tells how the rest is encoded.
XmlEncoding DetectEncoding(std::string_view& bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    bytes.remove_prefix(3);
    return XmlEncoding::Utf8;
  }
  if (bytes.starts_with("\xFF\xFE")) {
    bytes.remove_prefix(2);
    return XmlEncoding::Utf16LE;
  }
  if (bytes.starts_with("\xFE\xFF")) {
    bytes.remove_prefix(2);
    return XmlEncoding::Utf16BE;
  }
  // No byte-order mark, but "<?" in 16-bit units: '<', 0, '?', 0 is little-endian.
  if (bytes.starts_with(std::string_view("<\0?\0", 4))) return XmlEncoding::Utf16LE;
  if (bytes.starts_with(std::string_view("\0<\0?", 4))) return XmlEncoding::Utf16BE;
  // An 8-bit document that claims UTF-16 is read as what it evidently is.
  const std::string name = DeclaredEncoding(bytes);
  // With no declared name the document is read as UTF-8.
  if (name.empty() || name == "utf-8" || name == "utf8" || name == "us-ascii" || name == "ascii" || name == "utf-16") {
    return XmlEncoding::Utf8;
  }
  if (name == "iso-8859-1" || name == "latin1" || name == "iso_8859-1" || name == "l1") return XmlEncoding::Latin1;
  return XmlEncoding::Unknown;
}

// Compacts in place; `out` never passes `i`. "a\r\nb\rc" becomes "a\nb\nc".
void NormalizeLineEnds(String& text) {
  size_t out = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r') {
      text[out++] = u'\n';
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      text[out++] = text[i];
    }
  }
  text.resize(out);
}

bool IsNameStart(char16_t c) {
  // Every unit from 0x80 up counts, surrogate halves included, so non-ASCII names pass without
  // further checks.
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u':' || c >= 0x80;
}

bool IsNameChar(char16_t c) { return IsNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.'; }

bool IsXmlChar(uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// A character reference body ("#65", "#x41") as a code point; nothing when it is malformed or no XML char.
std::optional<uint32_t> CharacterReference(StringView body) {
  if (body.size() < 2 || body[0] != u'#') return std::nullopt;
  // Only a lowercase x marks hex; "#X41" fails on the X.
  const bool hex = body[1] == u'x';
  const StringView digits = body.substr(hex ? 2 : 1);
  if (digits.empty()) return std::nullopt;
  uint32_t value = 0;
  for (char16_t c : digits) {
    uint32_t digit;
    if (c >= u'0' && c <= u'9') {
      digit = c - u'0';
    } else if (hex && c >= u'a' && c <= u'f') {
      digit = c - u'a' + 10;
    } else if (hex && c >= u'A' && c <= u'F') {
      digit = c - u'A' + 10;
    } else {
      return std::nullopt;
    }
    value = value * (hex ? 16 : 10) + digit;
    // Checked after every digit, so the value never grows past 0x10FFFF*16+15 and cannot overflow
    // 32 bits; "#x110000" fails on its last digit.
    if (value > 0x10FFFF) return std::nullopt;
  }
  // Rejects, among others, "#0" and the surrogate range.
  if (!IsXmlChar(value)) return std::nullopt;
  return value;
}

void AppendCodePoint(String& out, uint32_t c) {
  if (c < 0x10000) {
    out += char16_t(c);
  } else {
    // 0x1F600 minus 0x10000 is 0xF600, which gives 0xD83D from its top ten bits and 0xDE00 from
    // its low ten.
    out += char16_t(0xD800 + ((c - 0x10000) >> 10));
    out += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
  }
}

// Decodes the reference that starts at raw[i] ('&') into out and moves i past its ';'.
bool DecodeReference(StringView raw, size_t& i, String& out) {
  // The longest valid reference ("&#x0010FFFF;" with leading zeros aside) is short; a bounded search
  // for ';' keeps many stray '&' from costing quadratic time.
  constexpr size_t kLongestReference = 32;
  // The search covers at most 32 units starting at the '&'.
  const size_t semicolon = raw.substr(i, kLongestReference).find(u';');
  if (semicolon == StringView::npos) return false;
  // `semicolon` counts from the '&', so the body between '&' and ';' is one shorter.
  const StringView body = raw.substr(i + 1, semicolon - 1);
  static constexpr struct {
    const char16_t* name;
    char16_t value;
  } kEntities[] = {{u"amp", u'&'}, {u"lt", u'<'}, {u"gt", u'>'}, {u"quot", u'"'}, {u"apos", u'\''}};
  bool known = false;
  for (const auto& entity : kEntities) {
    if (body == entity.name) out += entity.value, known = true;
  }
  if (!known) {
    const std::optional<uint32_t> c = CharacterReference(body);
    if (!c) return false;
    AppendCodePoint(out, *c);
  }
  // Moves past the ';' only on success; on failure `i` stays put and the caller stops.
  i += semicolon + 1;
  return true;
}

}  // namespace

// Gives nothing only for an unsupported declared encoding; how well-formed the text is gets
// checked later.
std::optional<String> DecodeXmlText(std::string_view bytes) {
  String text;
  switch (DetectEncoding(bytes)) {
    case XmlEncoding::Utf8: text = FromUtf8(bytes); break;
    case XmlEncoding::Utf16LE: text = DecodeUtf16LE(bytes); break;
    case XmlEncoding::Utf16BE: text = DecodeUtf16BE(bytes); break;
    case XmlEncoding::Latin1:
      // Latin-1 bytes are the first 256 code points, so each byte becomes one unit.
      for (unsigned char c : bytes) text += char16_t(c);
      break;
    case XmlEncoding::Unknown: return std::nullopt;
  }
  // Done before parsing, so text and attribute values only ever see "\n".
  NormalizeLineEnds(text);
  return text;
}

// One pass over the decoded text with an explicit stack of open elements. Every step either consumes
// input or fails, and every search starts where the last one ended, so the pass is linear.
class TDUXXmlReader {
 public:
  // Holds references to the text and the document, which must outlive the reader.
  TDUXXmlReader(StringView text, TDUXXmlDocument& document) : s_(text), document_(document) {}

  bool Run() {
    while (i_ < s_.size()) {
      if (!(s_[i_] == u'<' ? Markup() : Text())) return false;
    }
    // Success needs every element closed and exactly one root built.
    return stack_.empty() && document_.root_;
  }

 private:
  struct Open {
    TDUXXmlElement* element;
    bool preserveSpace;  // inside xml:space="preserve"
  };

  bool At(StringView literal) const { return s_.substr(i_).starts_with(literal); }

  bool SkipSpaces() {
    const size_t start = i_;
    while (i_ < s_.size() && IsXmlSpace(s_[i_])) ++i_;
    // Tells whether anything was skipped; ReadAttributes needs whitespace before each attribute.
    return i_ > start;
  }

  // Moves past the next occurrence of terminator, searching from i_ + skip.
  bool SkipPast(size_t skip, StringView terminator) {
    // `skip` keeps the opener from matching its own terminator: in "<?>", searching from i_ + 2
    // does not find the "?>" at i_ + 1.
    const size_t end = s_.find(terminator, i_ + skip);
    if (end == StringView::npos) return false;
    i_ = end + terminator.size();
    return true;
  }

  bool ReadName(String& name) {
    const size_t start = i_;
    if (i_ >= s_.size() || !IsNameStart(s_[i_])) return false;
    while (i_ < s_.size() && IsNameChar(s_[i_])) ++i_;
    name.assign(s_.substr(start, i_ - start));
    return true;
  }

  bool Markup() {
    if (At(u"<!--")) return SkipPast(4, u"-->");
    if (At(u"<?")) return SkipPast(2, u"?>");
    if (At(u"<![CDATA[")) return Cdata();
    if (At(u"<!DOCTYPE")) return Doctype();
    if (At(u"</")) return EndTag();
    return StartTag();
  }

  bool Cdata() {
    const size_t start = i_ + 9;
    if (stack_.empty() || !SkipPast(9, u"]]>")) return false;
    // i_ now stands past the three-unit "]]>", so the content runs from after "<![CDATA[" to
    // before it. It replaces the element's text.
    stack_.back().element->SetText(String(s_.substr(start, i_ - 3 - start)));
    return true;
  }

  bool Text() {
    size_t end = s_.find(u'<', i_);
    if (end == StringView::npos) end = s_.size();
    const StringView raw = s_.substr(i_, end - i_);
    i_ = end;
    bool blank = true;
    for (char16_t c : raw) blank = blank && IsXmlSpace(c);
    // Outside any element only whitespace is allowed.
    if (stack_.empty()) return blank;
    if (blank) {
      // Whitespace-only text is kept only under preserve; otherwise the element's earlier text
      // stays.
      if (stack_.back().preserveSpace) stack_.back().element->SetText(String(raw));
      return true;
    }
    String text;
    text.reserve(raw.size());
    for (size_t j = 0; j < raw.size();) {
      if (raw[j] == u'&') {
        // An unknown name or a malformed reference ends the whole reading.
        if (!DecodeReference(raw, j, text)) return false;
      } else {
        text += raw[j++];
      }
    }
    stack_.back().element->SetText(std::move(text));
    return true;
  }

  // Skips a document type declaration with its internal subset; its entities are not defined for the
  // document, so references to them end the reading later.
  bool Doctype() {
    // At most one declaration, and only before the root element.
    if (!stack_.empty() || document_.root_ || doctypeSeen_) return false;
    doctypeSeen_ = true;
    i_ += 9;
    // Inside a quoted literal, '>' and brackets lose their meaning.
    char16_t quote = 0;
    bool subset = false;
    while (i_ < s_.size()) {
      const char16_t c = s_[i_];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (subset && At(u"<!--")) {
        if (!SkipPast(4, u"-->")) return false;
        continue;
      } else if (c == u'"' || c == u'\'') {
        quote = c;
      } else if (c == u'[' || c == u']') {
        // '[' enters the internal subset and ']' leaves it; '>' ends the declaration only outside
        // it.
        subset = c == u'[';
      } else if (c == u'>' && !subset) {
        ++i_;
        return true;
      }
      ++i_;
    }
    return false;
  }

  bool EndTag() {
    i_ += 2;
    String name;
    if (!ReadName(name)) return false;
    SkipSpaces();
    // The name must equal the innermost open element's exactly, with only spaces before '>'.
    if (i_ >= s_.size() || s_[i_] != u'>' || stack_.empty() || stack_.back().element->Name() != name) return false;
    ++i_;
    stack_.pop_back();
    return true;
  }

  bool AttributeValue(String& value) {
    // Decodes references, turns each whitespace unit into a space and rejects a raw '<'. It
    // appends to `value`, which the caller passes in empty.
    if (i_ >= s_.size() || (s_[i_] != u'"' && s_[i_] != u'\'')) return false;
    const size_t end = s_.find(s_[i_], i_ + 1);
    if (end == StringView::npos) return false;
    const StringView raw = s_.substr(i_ + 1, end - i_ - 1);
    i_ = end + 1;
    for (size_t j = 0; j < raw.size();) {
      const char16_t c = raw[j];
      if (c == u'<') return false;
      if (c == u'&') {
        if (!DecodeReference(raw, j, value)) return false;
        continue;
      }
      value += IsXmlSpace(c) ? u' ' : c;
      ++j;
    }
    return true;
  }

  // Each attribute needs whitespace before it, so <a b="1"c="2"> fails.
  bool ReadAttributes(std::vector<TDUXXmlAttribute>& attributes, bool& empty) {
    for (;;) {
      const bool spaced = SkipSpaces();
      if (i_ >= s_.size()) return false;
      if (s_[i_] == u'>' || At(u"/>")) {
        // "/>" marks an element with no content, which StartTag does not push.
        empty = s_[i_] == u'/';
        i_ += empty ? 2 : 1;
        return true;
      }
      TDUXXmlAttribute attribute;
      if (!spaced || !ReadName(attribute.Name)) return false;
      SkipSpaces();
      if (i_ >= s_.size() || s_[i_] != u'=') return false;
      ++i_;
      SkipSpaces();
      if (!AttributeValue(attribute.Value)) return false;
      attributes.push_back(std::move(attribute));
    }
  }

  // The string views point into the vector's strings, which do not move during the loop; names
  // compare exactly.
  static bool Unique(const std::vector<TDUXXmlAttribute>& attributes) {
    std::unordered_set<StringView> names;
    for (const TDUXXmlAttribute& attribute : attributes) {
      if (!names.insert(attribute.Name).second) return false;
    }
    return true;
  }

  bool StartTag() {
    ++i_;
    String name;
    if (!ReadName(name)) return false;
    // A second top-level element throws rather than returning false like the other errors.
    if (stack_.empty() && document_.root_) throw EDUXXmlError(u"Only one Root available");
    std::vector<TDUXXmlAttribute> attributes;
    bool empty = false;
    if (!ReadAttributes(attributes, empty) || !Unique(attributes)) return false;
    // Inherited from the parent unless the element's own xml:space says otherwise; any value but
    // "preserve" turns it off.
    bool preserve = !stack_.empty() && stack_.back().preserveSpace;
    TDUXXmlElement* element;
    if (stack_.empty()) {
      // The first start tag outside every element becomes the root.
      document_.root_ = std::make_unique<TDUXXmlElement>(std::move(name));
      element = document_.root_.get();
    } else {
      element = &stack_.back().element->AddChild(std::move(name));
    }
    for (TDUXXmlAttribute& attribute : attributes) {
      if (attribute.Name == u"xml:space") preserve = attribute.Value == u"preserve";
      element->AddAttribute(std::move(attribute.Name), std::move(attribute.Value));
    }
    if (!empty) stack_.push_back({element, preserve});
    return true;
  }

  StringView s_;
  size_t i_ = 0;
  TDUXXmlDocument& document_;
  std::vector<Open> stack_;
  bool doctypeSeen_ = false;
};

void TDUXXmlDocument::LoadFromText(StringView text) {
  // The previous content is dropped first, so a failure never leaves the old tree in place.
  root_.reset();
  wellFormed_ = false;
  // A byte-order mark that survived decoding becomes U+FEFF, which is removed here.
  if (text.starts_with(u'\uFEFF')) text.remove_prefix(1);
  // On failure root_ keeps whatever elements were built before the failing step.
  wellFormed_ = TDUXXmlReader(text, *this).Run();
}

void TDUXXmlDocument::LoadFromBytes(std::string_view bytes) {
  const std::optional<String> text = DecodeXmlText(bytes);
  // An unsupported encoding leaves no root and marks the document as not well-formed.
  if (!text) {
    root_.reset();
    wellFormed_ = false;
    return;
  }
  LoadFromText(*text);
}

// Reads from the stream's current position to its end.
void TDUXXmlDocument::LoadFromStream(TDUXStream& stream) { LoadFromBytes(stream.ReadToEnd()); }

}  // namespace dux
