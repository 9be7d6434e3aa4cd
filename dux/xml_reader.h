// TDUXXmlDocument: the in-house XML reader. It builds an element tree (see dux/xml_element.h) from text XML
// in UTF-8 (the default), UTF-16 LE/BE (byte-order mark or a declaration in UTF-16), US-ASCII or ISO-8859-1.
// Skipped: the XML declaration, comments, processing instructions, the document type declaration and
// white space that is not significant (white-space-only text outside xml:space="preserve").
// Decoded: character references and the five predefined entities; other entities are errors.
// Malformed input: reading stops quietly at the first error and the tree keeps what was read until then.
// The reader uses no recursion and its memory grows linearly with the input.
#pragma once

#include <memory>
#include <string_view>

#include "dux/exception.h"
#include "dux/stream.h"
#include "dux/xml_element.h"

namespace dux {

DUX_DECLARE_EXCEPTION(EDUXXmlError, Exception);

class TDUXXmlDocument {
 public:
  // Each load replaces the previous tree. A second top-level element raises EDUXXmlError
  // "Only one Root available"; every other fault only ends the reading (see WellFormed).
  void LoadFromStream(TDUXStream& stream);  // from the stream's position to its end
  void LoadFromBytes(std::string_view bytes);
  void LoadFromText(StringView text);  // already decoded

  // The top-level element; nullptr when the document has none.
  const TDUXXmlElement* Root() const { return root_.get(); }
  // False when the last load stopped at an error or the input ended inside an element.
  bool WellFormed() const { return wellFormed_; }

 private:
  friend class TDUXXmlReader;
  std::unique_ptr<TDUXXmlElement> root_;
  bool wellFormed_ = false;
};

// Decodes the bytes of an XML document by its byte-order mark or declaration, line ends normalised to LF.
// Nothing when the declaration names an encoding that the reader does not know.
std::optional<String> DecodeXmlText(std::string_view bytes);

}  // namespace dux
