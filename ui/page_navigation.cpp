/*
 * Works only through the concrete list's Count and At and compares pages by address, so the same
 * logic serves the wizard's window and test fakes.
 */
#include "ui/page_navigation.h"

namespace setup::ui {

int TPageNavigation::IndexOf(const INavigablePage* page) const {
  for (int i = 0; i < Count(); ++i) {
    if (&At(i) == page) return i;
  }
  return -1;
}

INavigablePage* TPageNavigation::NextPage(const INavigablePage* page) const {
  // When page is not in the list, IndexOf gives -1, so the search starts at index 0.
  for (int i = IndexOf(page) + 1; i < Count(); ++i) {
    if (At(i).IsActive()) return &At(i);
  }
  return nullptr;
}

INavigablePage* TPageNavigation::PrevPage(const INavigablePage* page) const {
  for (int i = IndexOf(page) - 1; i >= 0; --i) {
    if (At(i).IsActive()) return &At(i);
  }
  return nullptr;
}

bool TPageNavigation::CanGoNext(const INavigablePage* page) const {
  return page && page->CanGoNext() && NextPage(page);
}

bool TPageNavigation::CanGoBack(const INavigablePage* page) const {
  return page && page->CanGoBack() && PrevPage(page);
}

bool TPageNavigation::NextEnabled(const INavigablePage* page) const {
  // The last page keeps Next enabled even when it refuses CanGoNext, because no page follows it.
  return CanGoNext(page) || (page && Count() > 0 && &At(Count() - 1) == page);
}

dux::StringView TPageNavigation::NextCaptionKey(const INavigablePage* page) const {
  const INavigablePage* next = NextPage(page);
  if (!next) return u"bFinish";
  if (next->Kind() == TSetupPageKind::Uninstall) return u"bUninstall";
  if (next->Kind() == TSetupPageKind::Install) return u"bInstall";
  return u"bNext";
}

}  // namespace setup::ui
