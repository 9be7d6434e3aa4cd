// Navigation over the wizard's pages: which page comes next or before (inactive pages are stepped over),
// whether Back and Next are offered, and what the Next button says. Portable: the window's page list
// implements Count and At over its pages, and native tests over fakes.
#pragma once

#include "core/setup_page_kind.h"
#include "dux/text.h"

namespace setup::ui {

// What navigation asks of a page; each answer may change with the user's choices, so it is asked anew
// at every step.
class INavigablePage {
 public:
  virtual TSetupPageKind Kind() const = 0;
  virtual bool IsActive() const { return true; }
  virtual bool CanGoNext() const { return true; }
  virtual bool CanGoBack() const { return true; }

 protected:
  ~INavigablePage() = default;
};

class TPageNavigation {
 public:
  virtual int Count() const = 0;
  virtual INavigablePage& At(int index) const = 0;

  // -1 when `page` is not in the list.
  int IndexOf(const INavigablePage* page) const;
  // The first active page after `page` (from the start when `page` is not in the list); null when none.
  INavigablePage* NextPage(const INavigablePage* page) const;
  // The first active page before `page`; null when none.
  INavigablePage* PrevPage(const INavigablePage* page) const;
  bool CanGoNext(const INavigablePage* page) const;
  bool CanGoBack(const INavigablePage* page) const;
  // Next is enabled when the page allows it and a page follows, and always on the last page (it closes).
  bool NextEnabled(const INavigablePage* page) const;
  // The "Common" language key of the Next button on `page`: "bFinish" when no active page follows,
  // "bUninstall" before the uninstall progress page, "bInstall" before the install progress page, else
  // "bNext".
  dux::StringView NextCaptionKey(const INavigablePage* page) const;

 protected:
  ~TPageNavigation() = default;
};

}  // namespace setup::ui
