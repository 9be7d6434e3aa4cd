#include "core/setup_app_repo.h"

#include "dux/text.h"

namespace setup {

dux::String TSetupAppRepo::KeyPath(bool wow32) {
  return dux::String(u"Software\\") + (wow32 ? u"Wow6432Node\\" : u"") + u"Microsoft\\Windows\\CurrentVersion\\" +
         u"Uninstall\\";
}

dux::String TSetupAppRepo::EntryName(dux::StringView product_name) {
  dux::String name;
  for (char16_t c : product_name)
    if (c != u' ') name += c;
  return name;
}

dux::String TSetupAppRepo::InstallDate(int year, int month, int day) {
  auto two = [](int v) { return dux::String(v < 10 ? u"0" : u"") + dux::IntToStr(v); };
  dux::String y = dux::IntToStr(year);
  while (y.size() < 4) y.insert(y.begin(), u'0');
  return y + two(month) + two(day);
}

}  // namespace setup
