// The ready page's summary: headed groups of bullet lines. A header is written only when a line follows it.
#pragma once

#include "core/setup_text_source.h"
#include "dux/text.h"

namespace setup {

class TSetupSummaryBuilder {
 public:
  // Texts looked up by section and key come from `texts`, which must outlive the builder.
  explicit TSetupSummaryBuilder(const ISetupTextSource& texts);

  // Makes `text` the pending header, with ":" appended unless it ends with one; replaces a pending header
  // that has no line yet.
  void AddHeader(dux::StringView text);
  void AddHeader(dux::StringView section, dux::StringView key);
  // Adds the line " * " + text, preceded by the pending header (and an empty line between groups).
  void AddItem(dux::StringView text);
  void AddItem(dux::StringView section, dux::StringView key);

  // The text so far; every line ends with CR LF.
  const dux::String& ToString() const { return text_; }

 private:
  const ISetupTextSource& texts_;
  dux::String text_;
  dux::String pendingHeader_;
};

}  // namespace setup
