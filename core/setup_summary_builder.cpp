/*
 * Builds the summary text by holding each header as pending until the first item under it arrives,
 * so a header with no items never reaches the output.
 */
#include "core/setup_summary_builder.h"

#include "dux/mnemonic.h"

namespace setup {

TSetupSummaryBuilder::TSetupSummaryBuilder(const ISetupTextSource& texts) : texts_(texts) {}

void TSetupSummaryBuilder::AddHeader(dux::StringView text) {
  pendingHeader_.assign(text);
  // An empty text still becomes the pending header ":".
  if (pendingHeader_.empty() || pendingHeader_.back() != u':') pendingHeader_.push_back(u':');
}

void TSetupSummaryBuilder::AddHeader(dux::StringView section, dux::StringView key) {
  // Box captions serve as the summary's words: their mnemonic markers go.
  AddHeader(dux::WithoutMnemonics(texts_.GetText(section, key)));
}

void TSetupSummaryBuilder::AddItem(dux::StringView text) {
  if (!pendingHeader_.empty()) {
    // The blank line goes only between groups, never before the first text.
    if (!text_.empty()) text_ += u"\r\n";
    text_ += pendingHeader_;
    text_ += u"\r\n";
    pendingHeader_.clear();
  }
  text_ += u" * ";
  text_ += text;
  text_ += u"\r\n";
}

void TSetupSummaryBuilder::AddItem(dux::StringView section, dux::StringView key) {
  AddItem(dux::WithoutMnemonics(texts_.GetText(section, key)));
}

}  // namespace setup
