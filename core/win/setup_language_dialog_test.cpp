#include "core/win/setup_language_dialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

#include "core/setup_resources_test_support.h"
#include "core/win/setup_resources_win.h"
#include "dux/win/os_error.h"

namespace setup {
namespace {

using dux::win::FromW;
using testing::FakeResourcesSession;
using testing::PackageBytes;

std::string SampleFile(const char* name) {
  std::ifstream in(std::string(VORN_SOURCE_DIR) + "/sample/setup/" + name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

const char kScript[] = "<s><product><Settings><Item name='ProductName' value='VORN'/></Settings></product></s>";

std::unique_ptr<TSetupResources> MakeResources(const std::vector<std::pair<dux::String, std::string>>& setupFiles,
                                               const std::vector<std::pair<dux::String, std::string>>& productFiles,
                                               ISetupSession& session) {
  dux::TDUXMemoryStream setupSource(PackageBytes(setupFiles)), productSource(PackageBytes(productFiles));
  return std::make_unique<TSetupResources>(setupSource, productSource, GetSystemFolders(), session);
}

// The language dialog of this process; another program's may be open beside the test.
HWND OwnDialog() {
  for (HWND w = FindWindowExW(nullptr, nullptr, TSetupLanguageDialog::kClassName, nullptr); w;
       w = FindWindowExW(nullptr, w, TSetupLanguageDialog::kClassName, nullptr)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if (owner == GetCurrentProcessId()) return w;
  }
  return nullptr;
}

// Acts on the language dialog from another thread while this one runs its modal loop. `act` runs every
// 50 ms while the dialog is visible, until it is gone: a click that came before the dialog could take it
// (a fresh process under load) is simply given again. `firstSight` runs once, when the dialog first shows.
class DialogWatcher {
 public:
  explicit DialogWatcher(std::function<void(HWND)> act, std::function<void(HWND)> firstSight = {})
      : thread_([this, act = std::move(act), firstSight = std::move(firstSight)] {
          while (!stop_) {
            const HWND dialog = OwnDialog();
            if (dialog && IsWindowVisible(dialog)) {
              if (!seen_.exchange(true) && firstSight) firstSight(dialog);
              act(dialog);
            }
            Sleep(50);
          }
        }) {}
  ~DialogWatcher() {
    stop_ = true;
    thread_.join();
  }
  bool Seen() const { return seen_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<bool> seen_{false};
  std::thread thread_;
};

HWND Child(HWND dialog, const wchar_t* className) { return FindWindowExW(dialog, nullptr, className, nullptr); }

// Bounded: the dialog's thread may be on its way out of the modal loop, joining the watcher.
void Send(HWND window, UINT message, WPARAM w = 0, LPARAM l = 0) {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(window, message, w, l, SMTO_NORMAL, 2000, &result);
}

// What the OK button tells its dialog when clicked, sent from another thread as an automation tool's click
// is: the dialog must notice an answer that arrives inside its GetMessage (a hang once, when it did not).
void PressOk(HWND dialog) {
  const HWND ok = Child(dialog, L"Button");
  Send(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(ok), BN_CLICKED), reinterpret_cast<LPARAM>(ok));
}

UINT DpiOf(HWND window) {
  using Fn = UINT(WINAPI*)(HWND);
  const auto fn =
      reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  return fn ? fn(window) : 96;
}

struct SeenDialog {
  dux::String caption;
  RECT client{};
  RECT frame{};
  UINT dpi = 96;
  bool topmost = false;
  std::vector<dux::String> names;
  std::vector<int> images;
  LRESULT preselected = -1;
};

SeenDialog Inspect(HWND dialog) {
  SeenDialog seen;
  wchar_t text[256] = {};
  GetWindowTextW(dialog, text, 256);
  seen.caption = FromW(text);
  GetClientRect(dialog, &seen.client);
  GetWindowRect(dialog, &seen.frame);
  seen.dpi = DpiOf(dialog);
  seen.topmost = (GetWindowLongPtrW(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  const HWND combo = Child(dialog, WC_COMBOBOXEXW);
  const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    wchar_t name[128] = {};
    COMBOBOXEXITEMW item{};
    item.mask = CBEIF_TEXT | CBEIF_IMAGE;
    item.iItem = i;
    item.pszText = name;
    item.cchTextMax = 128;
    SendMessageW(combo, CBEM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    seen.names.push_back(FromW(name));
    seen.images.push_back(item.iImage);
  }
  seen.preselected = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  return seen;
}

TEST(SetupLanguageDialog, ShownAndAnswered) {
  FakeResourcesSession session;
  auto res = MakeResources({{u"Install.xml", kScript},
                            {u"Russian.lng", SampleFile("Russian.lng")},
                            {u"English.lng", SampleFile("English.lng")},
                            {u"German.lng", SampleFile("German.lng")}},
                           {}, session);
  SeenDialog seen;
  {
    DialogWatcher watcher(
        [&](HWND dialog) {
          Send(Child(dialog, WC_COMBOBOXEXW), CB_SETCURSEL, 2);
          PressOk(dialog);
        },
        [&](HWND dialog) { seen = Inspect(dialog); });
    res->InitializeLanguages();
    EXPECT_TRUE(watcher.Seen());
  }
  EXPECT_EQ(seen.caption, u"Select Language");
  EXPECT_EQ(seen.client.right, MulDiv(220, int(seen.dpi), 96));
  EXPECT_EQ(seen.client.bottom, MulDiv(75, int(seen.dpi), 96));
  EXPECT_TRUE(seen.topmost);
  const int centreX = (seen.frame.left + seen.frame.right) / 2, centreY = (seen.frame.top + seen.frame.bottom) / 2;
  EXPECT_LE(std::abs(centreX - GetSystemMetrics(SM_CXSCREEN) / 2), 1);
  EXPECT_LE(std::abs(centreY - GetSystemMetrics(SM_CYSCREEN) / 2), 1);
  // Sorted by the names the files give, each with its icon.
  EXPECT_EQ(seen.names, (std::vector<dux::String>{u"Deutsch", u"English", u"Русский"}));
  EXPECT_EQ(seen.images, (std::vector<int>{0, 1, 2}));
  const LANGID ui = GetUserDefaultUILanguage();
  EXPECT_EQ(seen.preselected, ui == 1031 ? 0 : ui == 1049 ? 2 : 1);

  EXPECT_EQ(res->LanguageName(), u"Russian");
  EXPECT_EQ(res->GetLanguageFamily(), u"RU");
  EXPECT_EQ(res->GetText(u"File", u"Name"), u"Русский");
}

TEST(SetupLanguageDialog, NotShownWhenUnattended) {
  FakeResourcesSession session;
  session.unattended = true;
  // Only the system's user-interface language can make Zulu the choice: it sorts last and is not English.
  const LANGID ui = GetUserDefaultUILanguage();
  const LANGID other = ui == 1033 ? 1049 : 1033;
  auto res =
      MakeResources({{u"Install.xml", kScript},
                     {u"English.lng", "[File]\r\nName=English\r\nLangId=" + dux::ToUtf8(dux::IntToStr(other)) + "\r\n"},
                     {u"Zulu.lng", "[File]\r\nName=Zulu\r\nLangId=" + dux::ToUtf8(dux::IntToStr(ui)) + "\r\n"}},
                    {}, session);
  {
    DialogWatcher watcher(PressOk);  // answers a dialog that should not be there
    res->InitializeLanguages();
    EXPECT_FALSE(watcher.Seen());
  }
  EXPECT_EQ(res->LanguageName(), u"Zulu");
}

TEST(SetupLanguageDialog, EmptyListGivesEnglish) {
  FakeResourcesSession session;
  // English.lng only in the product package: the dialog lists the setup package's languages alone.
  auto res = MakeResources({{u"Install.xml", kScript}},
                           {{u"English.lng", "[File]\r\nName=English\r\n[Common]\r\nA1=Hello\r\n"}}, session);
  size_t listed = 99;
  {
    DialogWatcher watcher(PressOk, [&](HWND dialog) { listed = Inspect(dialog).names.size(); });
    res->InitializeLanguages();
  }
  EXPECT_EQ(listed, 0u);
  EXPECT_EQ(res->LanguageName(), u"English");
  EXPECT_EQ(res->GetText(u"Common", u"A1"), u"Hello");
}

}  // namespace
}  // namespace setup
