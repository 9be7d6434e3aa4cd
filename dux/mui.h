// Language files as the language dialog sees them: the "File" section's description of a language, and
// the dialog's list of languages in its display order with the choice of the default entry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dux/ini_file.h"
#include "dux/text.h"

namespace dux {

struct TDUXLocalizationInfo {
  String Author;
  int32_t LangId = 0;
  String Name;
  int32_t VersionId = 0;
};

// The Windows language identifier of English (United States), the fallback of the default choice.
constexpr int32_t kLangIdEnglishUS = 1033;

// Reads Author, LangId, Name and VersionId from section "File", and into `icon` the bytes of the icon
// file stored in key "Icon" (hexadecimal); `icon` is emptied when there is none or it does not decode.
// Always true.
bool LangGetInfo(TDUXIniFile& document, TDUXLocalizationInfo& info, std::string& icon);

struct TDUXLanguageItem {
  String Name;
  int32_t LangId = 0;
  // The caller's value for the language (the setup passes the index of its file name).
  int32_t Data = 0;
  // The icon file's bytes; empty for no picture.
  std::string Icon;
};

// The dialog's entries, sorted by Name ignoring case; equal names keep the order they were added in.
class TDUXLanguageItems {
 public:
  void Add(TDUXLanguageItem item);
  int32_t Count() const { return int32_t(items_.size()); }
  const TDUXLanguageItem& Items(int32_t index) const { return items_.at(size_t(index)); }

  // The entry to preselect: the first whose LangId equals uiLanguage, else the first of English (United
  // States), else the first entry; -1 when there is none. Identifiers compare whole, so a system set to
  // English (United Kingdom) takes the United States entry unless an entry declares 2057 itself.
  int32_t DefaultIndex(int32_t uiLanguage) const;

 private:
  std::vector<TDUXLanguageItem> items_;
};

}  // namespace dux
