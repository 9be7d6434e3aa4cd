#include "core/setup_change_places.h"

#include "core/setup_app_repo.h"
#include "dux/case_map.h"

namespace setup {

TChangePlaces BasicChangePlaces(dux::StringView dest, dux::StringView productName) {
  TChangePlaces places;
  places.Dest = dux::String(dest);
  if (!dest.empty()) places.Folders.push_back(dux::String(dest));
  if (!productName.empty()) {
    for (const bool wow32 : {false, true})
      places.Keys.push_back(TSetupAppRepo::KeyPath(wow32) + TSetupAppRepo::EntryName(productName));
  }
  return places;
}

bool IsKeyOfPlaces(dux::StringView key, const std::vector<dux::String>& keys) {
  for (const dux::String& place : keys) {
    if (dux::SameText(key, place)) return true;
    if (key.size() > place.size() && key[place.size()] == u'\\' && dux::StartsText(key, place)) return true;
  }
  return false;
}

}  // namespace setup
