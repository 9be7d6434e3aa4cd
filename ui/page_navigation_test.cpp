/*
 * Tests TPageNavigation through a fake list built from a string of letters, one page per letter,
 * where the letter's case decides whether the page is active. Each test walks a table of cases,
 * sets the answers of one page where needed, and checks the returned page's index, the Back and
 * Next flags or the caption key; a failure prints the case.
 */
#include "ui/page_navigation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dux/text.h"

namespace setup::ui {
namespace {

using K = TSetupPageKind;

struct FakePage : INavigablePage {
  K kind;
  bool active = true, next = true, back = true;
  TSetupPageKind Kind() const override { return kind; }
  bool IsActive() const override { return active; }
  bool CanGoNext() const override { return next; }
  bool CanGoBack() const override { return back; }
};

// Pages written as letters: upper case active, lower case inactive; 'W'elcome, 'L'icence, 'S'etup,
// 'R'eady, 'I'nstall, 'F'inish, 'P' uninstall options, 'U'ninstall, 'E' uninstall finish.
class FakeList : public TPageNavigation {
 public:
  explicit FakeList(const std::string& letters) {
    for (char c : letters) {
      FakePage p;
      // The casts to unsigned char are needed because isupper and toupper are undefined for
      // negative char values.
      p.active = std::isupper(static_cast<unsigned char>(c)) != 0;
      switch (std::toupper(static_cast<unsigned char>(c))) {
        case 'W': p.kind = K::Welcome; break;
        case 'L': p.kind = K::License; break;
        case 'S': p.kind = K::Setup; break;
        case 'R': p.kind = K::ReadyToInstall; break;
        case 'I': p.kind = K::Install; break;
        case 'F': p.kind = K::Finish; break;
        case 'P': p.kind = K::UninstallParams; break;
        case 'U': p.kind = K::Uninstall; break;
        // Any letter not listed, not only 'E', makes an uninstall finish page.
        default: p.kind = K::UninstallFinish; break;
      }
      pages_.push_back(p);
    }
  }
  int Count() const override { return int(pages_.size()); }
  // At is const in the interface yet must hand out a mutable page, hence the const_cast over the
  // vector's own elements.
  INavigablePage& At(int index) const override { return const_cast<FakePage&>(pages_[index]); }
  FakePage& Page(int index) { return pages_[index]; }
  // A null result maps to -1, so "no page" and "not in the list" compare alike in the tables.
  int Index(const INavigablePage* page) const { return page ? IndexOf(page) : -1; }

 private:
  std::vector<FakePage> pages_;
};

TEST(PageNavigation, StepsOverInactivePages) {
  struct Case {
    const char* pages;
    int from;  // -1: a page that is not in the list
    int next, prev;
  };
  // In "WLsRIF" from 1, Next skips the inactive page at 2 and gives 3. From -1, a page outside the
  // list, Next starts at index 0, which is inactive in "wLSRIF", and gives 1.
  const Case cases[] = {
      {"WLSRIF", 0, 1, -1},  {"WLSRIF", 5, -1, 4}, {"WLsRIF", 1, 3, 0},
      {"WLsRIF", 3, 4, 1},   {"wLSRIF", 1, 2, -1},  // the only earlier page is inactive
      {"WLSrif", 2, -1, 1},                         // only inactive pages follow
      {"wLSRIF", -1, 1, -1}, {"UE", 0, 1, -1},
  };
  for (const Case& c : cases) {
    FakeList list(c.pages);
    // A default FakePage is never in the list, so its address makes IndexOf return -1.
    FakePage outside;
    const INavigablePage* from = c.from < 0 ? &outside : &list.At(c.from);
    EXPECT_EQ(list.Index(list.NextPage(from)), c.next) << c.pages << " from " << c.from;
    EXPECT_EQ(list.Index(list.PrevPage(from)), c.prev) << c.pages << " from " << c.from;
  }
}

TEST(PageNavigation, BackAndNextFollowThePageAndItsNeighbours) {
  struct Case {
    const char* what;
    const char* pages;
    int at;
    bool pageNext, pageBack;
    bool canNext, canBack, nextEnabled;
  };
  // On the last page both answers are false, yet NextEnabled stays true because the page is
  // At(Count() - 1). With "rif" after the licence, CanGoNext is false even though the page allows
  // it, since no active page follows.
  const Case cases[] = {
      {"first page", "WLRIF", 0, true, true, true, false, true},
      {"licence not accepted", "WLRIF", 1, false, false, false, false, false},
      {"licence accepted", "WLRIF", 1, true, false, true, false, true},
      {"ready page", "WLRIF", 2, true, true, true, true, true},
      {"running", "WLRIF", 3, false, false, false, false, false},
      {"last page closes whatever it answers", "WLRIF", 4, false, false, false, false, true},
      {"all later pages inactive", "WLrif", 1, true, true, false, true, false},
  };
  for (const Case& c : cases) {
    FakeList list(c.pages);
    list.Page(c.at).next = c.pageNext;
    list.Page(c.at).back = c.pageBack;
    const INavigablePage* page = &list.At(c.at);
    EXPECT_EQ(list.CanGoNext(page), c.canNext) << c.what;
    EXPECT_EQ(list.CanGoBack(page), c.canBack) << c.what;
    EXPECT_EQ(list.NextEnabled(page), c.nextEnabled) << c.what;
  }
  FakeList list("WLRIF");
  // Both checks test the pointer first, so a null page gives false.
  EXPECT_FALSE(list.CanGoNext(nullptr));
  EXPECT_FALSE(list.NextEnabled(nullptr));
}

TEST(PageNavigation, NextCaptionNamesWhatComesNext) {
  struct Case {
    const char* pages;
    int at;
    const char* key;
  };
  // In "WLRIF" at 2 the next page is the install page, giving bInstall; at 3 the next page is the
  // finish page, giving bNext.
  const Case cases[] = {
      {"WLRIF", 0, "bNext"},    {"WLRIF", 2, "bInstall"}, {"WLRIF", 3, "bNext"}, {"WLRIF", 4, "bFinish"},
      {"PUE", 0, "bUninstall"}, {"PUE", 1, "bNext"},      {"UE", 1, "bFinish"},  {"WLrif", 1, "bFinish"},
      {"WLsRIF", 1, "bNext"},   {"WLSriF", 2, "bNext"},  // the inactive install page is stepped over: the finish page
                                                         // follows
  };
  for (const Case& c : cases) {
    FakeList list(c.pages);
    EXPECT_EQ(dux::ToUtf8(dux::String(list.NextCaptionKey(&list.At(c.at)))), c.key) << c.pages << " at " << c.at;
  }
}

}  // namespace
}  // namespace setup::ui
