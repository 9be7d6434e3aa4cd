/*
 * Builds the text of the product's uninstall entry: the registry path of the Uninstall key in
 * either view, the entry's name, the install date and the estimated size. KeyPath and EntryName
 * together name the entry's key, and the other two supply values written into it.
 */
#include "core/setup_app_repo.h"

#include <algorithm>
#include <set>

#include "dux/case_map.h"
#include "dux/file_system.h"
#include "dux/text.h"

namespace setup {

dux::String TSetupAppRepo::KeyPath(bool wow32) {
  return dux::String(u"Software\\") + (wow32 ? u"Wow6432Node\\" : u"") + u"Microsoft\\Windows\\CurrentVersion\\" +
         u"Uninstall\\";
}

// Drops only U+0020. An all-blank name gives an empty string, which callers treat as "no entry".
dux::String TSetupAppRepo::EntryName(dux::StringView product_name) {
  dux::String name;
  for (char16_t c : product_name)
    if (c != u' ') name += c;
  return name;
}

dux::String TSetupAppRepo::InstallDate(int year, int month, int day) {
  // Pads month and day to two digits and the year to four. For example, 2025, 12, 5 gives "2025",
  // "12" and "05", which makes "20251205".
  auto two = [](int v) { return dux::String(v < 10 ? u"0" : u"") + dux::IntToStr(v); };
  dux::String y = dux::IntToStr(year);
  while (y.size() < 4) y.insert(y.begin(), u'0');
  return y + two(month) + two(day);
}

uint32_t TSetupAppRepo::EstimatedSizeKiB(const std::vector<dux::String>& files) {
  std::set<dux::String> counted;
  uint64_t bytes = 0;
  // A name is counted once per uppercase form, so "a.dll" and "A.DLL" add one size. A negative
  // FileSize, as for a missing file, is clamped to 0.
  for (const dux::String& file : files) {
    if (counted.insert(dux::UpperCase(file)).second) bytes += uint64_t(std::max<int64_t>(dux::FileSize(file), 0));
  }
  // Rounds up: 1 byte gives (1+1023)/1024 = 1, and 1025 bytes gives 2. The sum is capped at
  // UINT32_MAX, so a DWORD value cannot wrap.
  return uint32_t(std::min<uint64_t>((bytes + 1023) / 1024, UINT32_MAX));
}

}  // namespace setup
