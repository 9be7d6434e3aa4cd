// TWizardForm: the main window of every run with a user interface. It shows one page at a time between a
// painted header (picture, the page's title and description) and a coloured footer with Back, Next and the
// version, draws how far the user has come in the strip under the header, mirrors the progress on the
// taskbar button, and follows the session's notifications: it moves on, or closes, when the worker ends.
#pragma once

#include <memory>
#include <optional>

#include "core/setup.h"
#include "dux/win/controls.h"
#include "dux/win/image.h"
#include "dux/win/taskbar.h"
#include "ui/setup_pages_win.h"
#include "ui/wizard_layout.h"

namespace setup::ui {

class TWizardForm final : public dux::win::TDUXForm, public IInstallerNotify {
 public:
  static constexpr wchar_t kClassName[] = L"TWizardForm";
  static constexpr int kBackId = 1001;
  static constexpr int kNextId = 1002;

  // Builds the window with every page of the run and the first page prepared; raises what the pages and
  // pictures raise (a missing picture: the resources' "Cannot locate" error).
  explicit TWizardForm(TSetup& setup);
  // Starts what the finish page selected (after an installation without errors), then unregisters.
  ~TWizardForm() override;

  void Notify(int32_t code, intptr_t data) override;
  void SelectPage(TSetupCustomPage* page);
  void UpdateButtons();
  void UpdateProgress();
  TSetupCustomPage* CurrentPage() const { return current_; }
  const TSetupPageList& Pages() const { return *pages_; }
  // The user confirmed closing while the worker ran.
  bool Cancelled() const { return cancelled_; }
  // The product package turned out corrupted before the work began: the window closed by itself.
  bool PackageFailed() const { return packageFailed_; }

 protected:
  bool CloseQuery() override;
  void ColorsChanged() override;
  void DpiChanged() override;
  void Paint(HDC dc, const RECT& client) override;
  void ChangeScale(int dpi) override;
  void SkinChanged() override;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  static constexpr UINT_PTR kPackageTimerId = 1;
  // Ends the wizard when the product package, still being read in the background, turned out corrupted
  // before the work began; stops looking once the work began.
  void CheckProductPackage();
  void CreatePages();
  void LoadTexts();
  void NextClick();
  void BackClick();
  void UpdateProgressLayout();
  TWizardGeometry Geometry() const;
  void PaintHeaderText(HDC dc, const TDUXRect& rect, const String& text, int points, bool top) const;

  TSetup& setup_;
  TSetupCustomPage* current_ = nullptr;
  std::unique_ptr<TSetupPageList> pages_;
  TWizardProgressViewInfo progressView_;
  std::unique_ptr<dux::win::TDUXAeroPeek> taskbar_;
  std::unique_ptr<dux::win::TDUXImage> headerImage_;
  std::unique_ptr<dux::win::TDUXImage> headerImageDark_;
  dux::win::TDUXButton* back_ = nullptr;
  dux::win::TDUXButton* next_ = nullptr;
  dux::win::TDUXLabel* verInfo_ = nullptr;
  std::optional<TSetupListening> listening_;  // from the constructor on; gone with the form, however it ends
  bool cancelled_ = false;
  bool closeWhenStopped_ = false;  // the close question was answered OK while the worker ran
  bool packageFailed_ = false;
};

// Runs the wizard of the session until its window closes; answers the run's exit code: 0 done, 4 finished
// with errors, 5 cancelled while the work ran, 2 closed before the work began. A product package that turned
// out corrupted before the work began raises its failure, as a start-up failure does.
int RunWizard(TSetup& setup);

}  // namespace setup::ui
