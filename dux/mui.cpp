/*
 * Reads a language file's File section and icon bytes, and keeps the dialog's language list sorted
 * by name with a choice of default entry.
 */
#include "dux/mui.h"

#include <algorithm>

#include "dux/case_map.h"

namespace dux {
namespace {

// Adapter for ReadObject: it stores every remaining byte of the decoded stream in the caller's
// string.
class TIconBytes : public IDUXStreamLoadable {
 public:
  explicit TIconBytes(std::string& bytes) : bytes_(bytes) {}
  void LoadFromStream(TDUXStream& stream) override { bytes_ = stream.ReadToEnd(); }

 private:
  std::string& bytes_;
};

}  // namespace

bool LangGetInfo(TDUXIniFile& document, TDUXLocalizationInfo& info, std::string& icon) {
  info.Author = document.ReadString(u"File", u"Author", u"");
  info.LangId = document.ReadInteger(u"File", u"LangId", 0);
  info.Name = document.ReadString(u"File", u"Name", u"");
  info.VersionId = document.ReadInteger(u"File", u"VersionId", 0);
  icon.clear();
  TIconBytes target(icon);
  // On failure icon is cleared again, so no partly loaded bytes remain.
  if (!document.ReadObject(u"File", u"Icon", target)) icon.clear();
  return true;
}

void TDUXLanguageItems::Add(TDUXLanguageItem item) {
  // upper_bound puts the item after every equal name, which keeps equal names in the order they
  // were added.
  const auto pos = std::upper_bound(items_.begin(), items_.end(), item,
                                    [](const auto& a, const auto& b) { return CompareText(a.Name, b.Name) < 0; });
  items_.insert(pos, std::move(item));
}

int32_t TDUXLanguageItems::DefaultIndex(int32_t uiLanguage) const {
  // The UI language is looked for in every entry before English (United States) is.
  for (const int32_t wanted : {uiLanguage, kLangIdEnglishUS}) {
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i].LangId == wanted) return int32_t(i);
  }
  return items_.empty() ? -1 : 0;
}

}  // namespace dux
