// The in-house windows: the application object (dark mode, open forms, message loop), the base of every
// window of ours that holds controls, the top-level form and the child container (a wizard page). The
// containers hand the system's colour, drawing, notification and command messages of their child controls
// to those controls, which draw themselves from the skin's colour tables (controls.h).
#pragma once

#include <windows.h>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "dux/rect.h"
#include "dux/skin.h"
#include "dux/text.h"
#include "dux/win/handle.h"

namespace dux::win {

class TDUXControl;
class TDUXForm;

// The window's DPI: per monitor where the system knows it, else the screen's.
UINT WindowDpi(HWND window);
// A font of `points` at `dpi` ("Segoe UI" unless named).
UniqueHFont CreateSkinFont(int points, int dpi, bool bold = false, bool underline = false,
                           const wchar_t* face = L"Segoe UI");
COLORREF ToColorRef(TDUXColor color);
// A function of a system library loaded at run time (nothing beside the program is ever loaded).
FARPROC SystemFunction(const wchar_t* library, const char* name);

class TDUXApplication {
 public:
  static TDUXApplication& Instance();

  bool DarkMode() const { return dark_; }
  const TDUXSkin& Skin() const { return DUXSkin(dark_); }
  // A solid brush of the colour, kept for the process's lifetime (the colour tables have few colours).
  HBRUSH Brush(TDUXColor color);
  // Reads the user's colour mode again; when it changed, every open form hears of it.
  void RefreshDarkMode();
  // Tests and screenshots choose the mode themselves.
  void SetDarkMode(bool dark);
  static bool ReadDarkMode();

  void AddForm(TDUXForm* form);
  void RemoveForm(TDUXForm* form);
  // The window that the program's own boxes belong to: the first open form's (the wizard's), else none.
  HWND MainWindow() const;
  // Runs the message loop until the main form's window is gone; keyboard navigation (Tab, Enter, mnemonics)
  // through the system's dialog manager for the form that holds the focus. An exception that a window of
  // ours raised while handling a message ends the loop and leaves Run.
  void Run(const TDUXForm& mainForm);
  // An exception must not cross the system's frames: the window procedure hands it here.
  void Fail(std::exception_ptr error);

 private:
  TDUXApplication();
  bool dark_ = false;
  std::exception_ptr failure_;
  std::vector<TDUXForm*> forms_;
  std::vector<std::pair<TDUXColor, UniqueHBrush>> brushes_;
};

// How a control is placed in its container: at its design bounds, or against an edge or the rest of the
// client area with margins (all at 96 DPI).
enum class TDUXAlign { None, Top, Bottom, Client };
struct TDUXMargins {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// A window of ours: its own class, a virtual message handler, and the controls it owns.
class TDUXWindow {
 public:
  virtual ~TDUXWindow();
  TDUXWindow(const TDUXWindow&) = delete;
  TDUXWindow& operator=(const TDUXWindow&) = delete;

  HWND Handle() const { return window_.get(); }
  int Dpi() const { return dpi_; }
  int Scale(int value) const { return ScaleToDpi(value, dpi_); }
  // Takes ownership; the control's window is a child of this one.
  template <typename T>
  T& Adopt(std::unique_ptr<T> control) {
    T& ref = *control;
    controls_.push_back(std::move(control));
    return ref;
  }
  const std::vector<std::unique_ptr<TDUXControl>>& Controls() const { return controls_; }
  // Places every control for the current DPI and client size, and gives each its font.
  void LayoutControls();
  // The DPI changed: new fonts and places; the caller resizes the window itself.
  virtual void ChangeScale(int dpi);
  // The colour mode changed: repaint everything.
  virtual void SkinChanged();
  void Invalidate();

 protected:
  TDUXWindow() = default;
  // Registers `className` once and creates the window; this object receives its messages.
  void CreateHandle(const wchar_t* className, DWORD style, DWORD exStyle, HWND parent, const RECT& bounds,
                    StringView text = {});
  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam);
  // Fills the background; the default fills the client area with the skin's window colour.
  virtual void Paint(HDC dc, const RECT& client);
  void SetDpi(int dpi) { dpi_ = dpi; }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // The control's answer to a message its window sent to us; false when it has none.
  bool Reflect(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

  UniqueHWnd window_;
  int dpi_ = 96;
  std::vector<std::unique_ptr<TDUXControl>> controls_;
};

// A child window that holds controls (a wizard page): Tab moves through its controls as part of its form.
class TDUXCustomControl : public TDUXWindow {
 public:
  void SetBounds(const RECT& bounds);
  void SetVisible(bool visible);
  bool Visible() const;

 protected:
  // Created hidden under `parent` with the class named so that tests can find the page.
  void CreateChild(const wchar_t* className, HWND parent);
};

// The top-level window. Escape never closes it; the close box and Alt+F4 ask CloseQuery first.
class TDUXForm : public TDUXWindow {
 public:
  ~TDUXForm() override;
  void Show();
  // Asks CloseQuery, then destroys the window; the main form's end ends the message loop.
  void Close();
  // Enter presses this button (the dialog manager asks the form for its default id).
  void SetDefaultButton(int id) { defaultId_ = id; }
  // The system menu's Close command and the title bar's close box.
  void EnableCloseBox(bool enable);

 protected:
  // A fixed-size window with a title bar and system menu; `clientWidth` x `clientHeight` at 96 DPI, centred
  // on the screen, or owned by `owner` (no taskbar button of its own) and centred on it.
  void CreateForm(const wchar_t* className, StringView caption, int clientWidth, int clientHeight,
                  HWND owner = nullptr);
  virtual bool CloseQuery() { return true; }
  // After the colour mode changed (the table is the application's by then).
  virtual void ColorsChanged() {}
  // After WM_DPICHANGED resized the window and re-laid out its controls.
  virtual void DpiChanged() {}
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  friend class TDUXApplication;
  void Resize();
  int clientWidth_ = 0, clientHeight_ = 0;
  int defaultId_ = 0;
};

}  // namespace dux::win
