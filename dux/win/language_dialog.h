// TDUXCustomLanguageDialog: the small modal window that lets the user pick a language - an image combo
// box of the languages (name and icon) and an OK button. Derived classes say where the language files
// come from (EnumLanguages); the dialog reads their "File" sections, sorts them by name and preselects
// the system's user-interface language.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <cstdint>
#include <functional>

#include "dux/ini_file.h"
#include "dux/mui.h"
#include "dux/win/handle.h"

namespace dux::win {

namespace detail {
inline void DestroyImageList(HIMAGELIST h) noexcept { ImageList_Destroy(h); }
}  // namespace detail
using UniqueHImageList = UniqueAny<HIMAGELIST, HandleTraits<HIMAGELIST, detail::DestroyImageList, detail::kNull>>;

// An icon of `size` pixels from the bytes of an icon file (the entry closest to that size); null when
// the bytes hold no usable icon.
UniqueHIcon IconFromFileBytes(std::string_view bytes, int size);

class TDUXCustomLanguageDialog {
 public:
  // The caption of the window.
  static constexpr wchar_t kCaption[] = L"Select Language";

  virtual ~TDUXCustomLanguageDialog();
  TDUXCustomLanguageDialog(const TDUXCustomLanguageDialog&) = delete;
  TDUXCustomLanguageDialog& operator=(const TDUXCustomLanguageDialog&) = delete;

  // Shows the window centred on the screen, on top, and returns when the user has pressed OK (IDOK) or
  // closed it (IDCANCEL). The window stays, hidden, until the object goes.
  int ShowModal();
  // The Data of the selected language, -1 when nothing is selected.
  int32_t SelectedLanguage() const;
  HWND Handle() const { return window_.get(); }
  const TDUXLanguageItems& Items() const { return items_; }

 protected:
  using TEnumLanguagesProc = std::function<void(TDUXIniFile& document, int32_t data)>;

  // Creates the hidden window; its class is named `className`, which lets test drivers find it.
  explicit TDUXCustomLanguageDialog(const wchar_t* className);
  // Fills the list through EnumLanguages and selects the default. A derived constructor calls it once.
  void Initialize();

  // Must call proc once per language with the language file loaded into the document and a value of the
  // caller's choice, which SelectedLanguage answers.
  virtual void EnumLanguages(const TEnumLanguagesProc& proc) = 0;
  // Selects the entry of the system's user-interface language, else English (United States), else the first.
  virtual void SelectDefaultLanguage();
  // Selects an entry by its index in Items().
  void Select(int32_t index);

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void SetModalResult(int result);
  void Populate();
  // Places the controls and sizes the window for its resolution.
  void Layout(UINT dpi);
  void CentreOnScreen();

  TDUXLanguageItems items_;
  UniqueHImageList images_;
  UniqueHFont font_;
  UniqueHWnd window_;  // destroyed before the font and the image list it uses
  HWND combo_ = nullptr;
  HWND button_ = nullptr;
  int modalResult_ = 0;
};

}  // namespace dux::win
