// The pages every product shares: welcome, licence, summary, the progress pages that run the worker, and
// the finish pages that show the errors or offer to start the product.
#pragma once

#include <memory>
#include <vector>

#include "core/setup_notify.h"
#include "dux/win/rich_viewer.h"
#include "ui/setup_pages_win.h"

namespace setup::ui {

// The standard page of a kind; null for the product's own kinds.
std::unique_ptr<TSetupCustomPage> CreateStandardPage(TSetupPageKind kind, TSetup& setup, HWND wizard);

class TSetupPageWelcome final : public TSetupPageFullScreen {
 public:
  TSetupPageWelcome(TSetup& setup, HWND wizard);
};

class TSetupPageLicense final : public TSetupPage {
 public:
  TSetupPageLicense(TSetup& setup, HWND wizard);
  void CreateControls() override;
  bool CanGoBack() const override { return false; }
  bool CanGoNext() const override { return accept_->Checked(); }
  void Prepare() override;
  void Shown() override;

 private:
  dux::win::TDUXRichViewer* viewer_ = nullptr;
  TDUXCheckBox* accept_ = nullptr;
};

class TSetupPageReadyToInstall final : public TSetupPage {
 public:
  TSetupPageReadyToInstall(TSetup& setup, HWND wizard);
  void CreateControls() override;
  void Prepare() override;
  // The summary as the user reads it.
  String SummaryText() const { return viewer_->Text(); }

 private:
  dux::win::TDUXRichViewer* viewer_ = nullptr;
};

// Starts the worker when entered and follows its progress; the user cannot leave it until it finished.
class TSetupPageInstall : public TSetupPage, public IInstallerNotify {
 public:
  TSetupPageInstall(TSetup& setup, HWND wizard)
      : TSetupPageInstall(setup, wizard, TSetupPageKind::Install, L"TSetupPageInstall") {}
  ~TSetupPageInstall() override;
  void CreateControls() override;
  bool CanGoBack() const override { return false; }
  bool CanGoNext() const override { return finished_; }
  int GetProgress() const override { return int(overall_->Position()); }
  void Prepare() override;
  void Notify(int32_t code, intptr_t data) override;

 protected:
  TSetupPageInstall(TSetup& setup, HWND wizard, TSetupPageKind kind, const wchar_t* className);

 private:
  TDUXLabel* status_ = nullptr;
  bool finished_ = false;
  dux::win::TDUXProgressBar* action_ = nullptr;
  dux::win::TDUXProgressBar* overall_ = nullptr;
};

class TSetupPageUninstall final : public TSetupPageInstall {
 public:
  TSetupPageUninstall(TSetup& setup, HWND wizard)
      : TSetupPageInstall(setup, wizard, TSetupPageKind::Uninstall, L"TSetupPageUninstall") {}
};

// Shows the run's errors in a red heading and a memo, when there are any.
class TSetupPageCustomFinish : public TSetupPageFullScreen {
 public:
  void CreateControls() override;
  bool CanGoBack() const override { return false; }
  void Prepare() override;

 protected:
  using TSetupPageFullScreen::TSetupPageFullScreen;
  bool ErrorsShown() const { return memo_->Visible(); }

 private:
  dux::win::TDUXMemo* memo_ = nullptr;
};

// Offers the programs of the install script's Actions (check boxes, all checked) and the home page.
class TSetupPageFinish final : public TSetupPageCustomFinish {
 public:
  TSetupPageFinish(TSetup& setup, HWND wizard);
  void CreateControls() override;
  void Prepare() override;

 private:
  void Save();
  std::vector<TDUXCheckBox*> boxes_;
  TDUXLabel* link_ = nullptr;
};

class TSetupPageUninstallFinish final : public TSetupPageCustomFinish {
 public:
  TSetupPageUninstallFinish(TSetup& setup, HWND wizard);
};

}  // namespace setup::ui
