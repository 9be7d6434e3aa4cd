#include "ui/wizard_form_win.h"

#include <cwchar>

#include "core/exit_codes.h"
#include "core/setup_product_info.h"
#include "core/setup_resources_interface.h"
#include "dux/win/message_dialog.h"
#include "dux/win/os_error.h"

namespace setup::ui {
namespace {

// The first tab stop of a page that takes input: a box, a radio, a button or an edit one can type into
// (not a read-only text such as the summary, where Enter would not reach the default button).
HWND FirstInputControl(HWND page) {
  const HWND first = GetNextDlgTabItem(page, nullptr, FALSE);
  for (HWND control = first; control;) {
    wchar_t className[32] = {};
    GetClassNameW(control, className, 32);
    const bool isEdit = wcsstr(className, L"Edit") || wcsstr(className, L"EDIT");
    const bool readOnly = isEdit && (GetWindowLongW(control, GWL_STYLE) & ES_READONLY);
    // Its own visibility: the first page is chosen before the window shows.
    const bool shown = (GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) != 0;
    if (shown && IsWindowEnabled(control) && !readOnly) return control;
    control = GetNextDlgTabItem(page, control, FALSE);
    if (control == first) break;
  }
  return nullptr;
}

using dux::win::TDUXApplication;
using dux::win::W;

RECT ToRect(const TDUXRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

std::unique_ptr<dux::win::TDUXImage> LoadPicture(TSetup& setup, StringView name) {
  const auto stream = setup.Resources().GetStream(name);
  return dux::win::TDUXImage::LoadFromStream(*stream);
}

TWizardColors Colors() { return WizardColors(TDUXApplication::Instance().DarkMode()); }

}  // namespace

TWizardForm::TWizardForm(TSetup& setup) : setup_(setup) {
  CreateForm(kClassName, u"", kWizardWidth, kWizardHeight);
  verInfo_ = &Adopt(std::make_unique<dux::win::TDUXLabel>(*this, false));
  verInfo_->SetBounds({12, 447, 269, 472});
  verInfo_->SetVerticalCenter();
  back_ = &Adopt(std::make_unique<dux::win::TDUXButton>(*this, kBackId));
  back_->SetBounds({384, 447, 505, 472});
  back_->OnClick = [this] { BackClick(); };
  next_ = &Adopt(std::make_unique<dux::win::TDUXButton>(*this, kNextId));
  next_->SetBounds({511, 447, 632, 472});
  next_->OnClick = [this] { NextClick(); };
  next_->SetDefault(true);
  SetDefaultButton(kNextId);
  pages_ = std::make_unique<TSetupPageList>(setup_, Handle());
  taskbar_ = std::make_unique<dux::win::TDUXAeroPeek>(Handle());
  headerImage_ = LoadPicture(setup_, u"header.png");
  headerImageDark_ = LoadPicture(setup_, u"header_dark.png");
  ColorsChanged();
  listening_.emplace(setup_, this);
  CreatePages();
  LoadTexts();
  LayoutControls();
  UpdateButtons();
  SelectPage(&pages_->First());
  // The product package is read in the background: a corrupted one ends the wizard as soon as it is known.
  if (setup_.Mode() == kSetupModeInstall) SetTimer(Handle(), kPackageTimerId, 200, nullptr);
}

LRESULT TWizardForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kPackageTimerId) {
    CheckProductPackage();
    return 0;
  }
  return TDUXForm::HandleMessage(message, wParam, lParam);
}

void TWizardForm::CheckProductPackage() {
  // Once the work began, the worker waits for the package itself and reports its failure on the finish page.
  if (setup_.State() != kSetupStateIdle) {
    KillTimer(Handle(), kPackageTimerId);
    return;
  }
  if (!setup_.Resources().ProductPackageFailed()) return;
  KillTimer(Handle(), kPackageTimerId);
  packageFailed_ = true;
  Close();
}

TWizardForm::~TWizardForm() {
  if (listening_) {
    // What the finish page selected, once the work is done (a window closed before it starts nothing).
    if (setup_.State() == kSetupStateFinished) setup_.RunPostInstallActions();
    listening_.reset();
  }
  current_ = nullptr;
  pages_.reset();  // before the window they live in
}

void TWizardForm::CreatePages() {
  if (!setup_.HasOption(soAuto)) setup_.ProductInfo().PopulatePages([this](TSetupPageKind kind) { pages_->Add(kind); });
  if (setup_.Mode() != kSetupModeInstall) {
    pages_->Add(TSetupPageKind::Uninstall);
    pages_->Add(TSetupPageKind::UninstallFinish);
  } else {
    pages_->Add(TSetupPageKind::Install);
    pages_->Add(TSetupPageKind::Finish);
  }
}

void TWizardForm::LoadTexts() {
  ISetupResources& texts = setup_.Resources();
  const String caption = texts.GetText(u"Common", u"Caption");
  SetWindowTextW(Handle(), W(caption));
  back_->SetCaption(texts.GetText(u"Common", u"bBack"));
  next_->SetCaption(texts.GetText(u"Common", u"bNext"));
  verInfo_->SetCaption(setup_.ProductInfo().GetFullVersion());
  // The in-house dialogs speak the chosen language from here on (the close question among them).
  dux::win::TDUXMessageDialog::SetButtonCaptions(texts.GetText(u"Common", u"lOk"),
                                                 texts.GetText(u"Common", u"lCancel"));
}

void TWizardForm::NextClick() {
  if (pages_->CanGoNext(current_))
    SelectPage(pages_->Next(current_));
  else if (current_ == &pages_->Last())
    Close();
}

void TWizardForm::BackClick() {
  if (pages_->CanGoBack(current_)) SelectPage(pages_->Prev(current_));
}

void TWizardForm::SelectPage(TSetupCustomPage* page) {
  if (page == current_) return;
  if (current_) current_->SetVisible(false);
  current_ = nullptr;
  if (page) {
    current_ = page;
    page->SetBounds(ToRect(Geometry().PageRect(page->FullScreen())));
    page->Prepare();
    page->SetVisible(true);
    page->Shown();
  }
  UpdateButtons();
  // The focus starts on the page's first control that takes input, unless the page put it somewhere of its
  // own: a user who presses Space on arrival ticks a box instead of pressing Next (or Uninstall). Enter
  // still presses the default button.
  const HWND focus = GetFocus();
  const bool inPage = page && focus && IsChild(page->Handle(), focus) && IsWindowVisible(focus);
  if (!inPage) {
    if (const HWND first = page ? FirstInputControl(page->Handle()) : nullptr)
      SetFocus(first);
    else if (next_->Enabled())
      next_->Focus();
  }
  UpdateProgress();
  Invalidate();
}

void TWizardForm::UpdateButtons() {
  back_->SetVisible(pages_->CanGoBack(current_));
  next_->SetEnabled(pages_->NextEnabled(current_));
  next_->SetCaption(setup_.Resources().GetText(u"Common", pages_->NextCaptionKey(current_)));
  if (setup_.State() == kSetupStateFinished) {
    if (setup_.HasErrors()) taskbar_->SetError(true);
    // The work is done: the user leaves through Finish.
    EnableCloseBox(false);
  }
  UpdateProgressLayout();
}

void TWizardForm::UpdateProgressLayout() { progressView_.Calculate(Geometry().ProgressRect(), pages_->Count(), Dpi()); }

void TWizardForm::UpdateProgress() {
  const int index = current_ ? pages_->IndexOf(current_) : 0;
  const TTaskbarProgress progress =
      WizardTaskbarProgress(index, current_ ? current_->GetProgress() : 0, pages_->Count());
  taskbar_->SetProgress(progress.Value, progress.Maximum);
  const RECT strip = ToRect(Geometry().ProgressRect());
  InvalidateRect(Handle(), &strip, FALSE);
}

void TWizardForm::Notify(int32_t code, intptr_t data) {
  switch (code) {
    case kNotifyFinished:
      if (data != 0) cancelled_ = true;
      // A cancel that undid changes shows what came back (or what did not) rather than closing.
      if ((closeWhenStopped_ && !setup_.RolledBack()) || (setup_.HasOption(soAuto) && !setup_.HasErrors()))
        Close();
      else
        NextClick();
      break;
    case kNotifyPageState: UpdateButtons(); break;
    case kNotifyOverallProgress: UpdateProgress(); break;
    default: break;
  }
}

bool TWizardForm::CloseQuery() {
  if (setup_.State() == kSetupStateFinished || packageFailed_) return true;
  const String question = setup_.Resources().GetText(u"Common", u"QM");
  wchar_t caption[256] = {};
  GetWindowTextW(Handle(), caption, 256);
  const int answer = dux::win::TDUXMessageDialog::Show(Handle(), question, dux::win::FromW(caption),
                                                       MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
  if (answer != IDOK) return false;
  if (setup_.State() != kSetupStateRunning) return true;  // nothing began: the window simply closes
  // The worker stops at its next action boundary (waiting for it here could deadlock with its last
  // notification); that notification then closes the window, as the user asked.
  cancelled_ = true;
  closeWhenStopped_ = true;
  setup_.CancelWorker();
  return false;
}

void TWizardForm::ColorsChanged() {
  const TWizardColors colors = Colors();
  verInfo_->SetTextColor(colors.VersionText);
  verInfo_->SetBackgroundColor(colors.Accent);
  Invalidate();
}

void TWizardForm::ChangeScale(int dpi) {
  TDUXForm::ChangeScale(dpi);
  for (int i = 0; pages_ && i < pages_->Count(); ++i) pages_->At(i).ChangeScale(dpi);
}

void TWizardForm::SkinChanged() {
  for (int i = 0; pages_ && i < pages_->Count(); ++i) pages_->At(i).SkinChanged();
  TDUXForm::SkinChanged();
}

void TWizardForm::DpiChanged() {
  if (current_) current_->SetBounds(ToRect(Geometry().PageRect(current_->FullScreen())));
  UpdateProgressLayout();
  Invalidate();
}

TWizardGeometry TWizardForm::Geometry() const {
  RECT c;
  GetClientRect(Handle(), &c);
  return TWizardGeometry{{c.left, c.top, c.right, c.bottom}, Dpi()};
}

void TWizardForm::PaintHeaderText(HDC dc, const TDUXRect& area, const String& text, int points, bool top) const {
  const dux::win::UniqueHFont font = dux::win::CreateSkinFont(points, Dpi());
  const HGDIOBJ old = SelectObject(dc, font.get());
  const bool lines = text.find(u'\r') != String::npos;
  const UINT format = DT_RIGHT | DT_NOPREFIX | (lines ? 0 : DT_SINGLELINE | DT_END_ELLIPSIS);
  RECT measure = ToRect(area);
  DrawTextW(dc, W(text), -1, &measure, format | DT_CALCRECT);
  const int height = measure.bottom - measure.top;
  RECT r = ToRect(area);
  if (top)
    r.bottom = r.top + height;
  else
    r.top = r.bottom - height;
  DrawTextW(dc, W(text), -1, &r, format);
  SelectObject(dc, old);
}

void TWizardForm::Paint(HDC dc, const RECT& client) {
  const TWizardColors colors = Colors();
  TDUXApplication& app = TDUXApplication::Instance();
  const TWizardGeometry g = Geometry();
  FillRect(dc, &client, app.Brush(colors.Background));
  const RECT footer = ToRect(g.FooterRect());
  FillRect(dc, &footer, app.Brush(colors.Accent));
  const RECT header = ToRect(g.HeaderRect());
  const auto& picture = app.DarkMode() ? headerImageDark_ : headerImage_;
  picture->DrawOpaque(dc, header.left, header.top, header.right - header.left, header.bottom - header.top);
  const RECT separator{header.left, header.bottom - Scale(1), header.right, header.bottom};
  FillRect(dc, &separator, app.Brush(colors.Accent));
  if (auto* page = dynamic_cast<TSetupPage*>(current_)) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, dux::win::ToColorRef(colors.HeaderText));
    PaintHeaderText(dc, g.HeaderTextRect(), page->Title(), 11, true);
    PaintHeaderText(dc, g.HeaderTextRect(), page->Description(), 8, false);
  }
  const TStripPaint strip =
      progressView_.Paint(current_ ? pages_->IndexOf(current_) : -1, current_ ? current_->GetProgress() : 0);
  const RECT track = ToRect(strip.Track);
  FillRect(dc, &track, app.Brush(colors.Track));
  for (const TDUXRect& dash : strip.Dashes) {
    const RECT r = ToRect(dash);
    FillRect(dc, &r, app.Brush(colors.Accent));
  }
  const RECT done = ToRect(strip.Done);
  if (done.right > done.left) FillRect(dc, &done, app.Brush(colors.Accent));
}

int RunWizard(TSetup& setup) {
  bool cancelled = false;
  bool packageFailed = false;
  {
    TWizardForm form(setup);
    form.Show();
    TDUXApplication::Instance().Run(form);
    cancelled = form.Cancelled();
    packageFailed = form.PackageFailed();
  }
  // Raises the package's failure ("Package was corrupted"): the start-up's box tells it, exit code 1.
  if (packageFailed) setup.Resources().WaitForProductPackage();
  if (setup.State() != kSetupStateFinished) return kExitDeclined;
  if (!setup.HasErrors()) return kExitDone;
  return cancelled ? kExitCancelled : kExitFailed;
}

}  // namespace setup::ui
