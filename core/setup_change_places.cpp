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

namespace {

// Subkey names below a place: none empty, none "." or ".." (the registry takes them literally, but a
// line that uses them was not written by a run of ours).
bool PlainSubkeys(dux::StringView rest) {
  for (size_t start = 0;;) {
    const size_t end = rest.find(u'\\', start);
    const dux::StringView name = rest.substr(start, end == dux::StringView::npos ? dux::StringView::npos : end - start);
    if (name.empty() || name == u"." || name == u"..") return false;
    if (end == dux::StringView::npos) return true;
    start = end + 1;
  }
}

}  // namespace

bool IsKeyOfPlaces(dux::StringView key, const std::vector<dux::String>& keys) {
  for (const dux::String& place : keys) {
    if (dux::SameText(key, place)) return true;
    if (key.size() > place.size() + 1 && key[place.size()] == u'\\' && dux::StartsText(key, place) &&
        PlainSubkeys(key.substr(place.size() + 1)))
      return true;
  }
  return false;
}

}  // namespace setup
