#include "core/setup.h"

#include <algorithm>

#include "core/setup_destination.h"
#include "core/setup_errors.h"
#include "core/setup_extract_helper.h"
#include "core/setup_product_info.h"
#include "core/setup_resources_interface.h"
#include "core/setup_rollback.h"
#include "core/setup_rollback_check.h"
#include "core/setup_script.h"
#include "core/setup_thread.h"
#include "dux/case_map.h"
#include "dux/command_line.h"
#include "dux/exception.h"
#include "dux/format.h"
#include "dux/ini_file.h"
#include "dux/path.h"
#include "dux/string_list.h"

namespace setup {

namespace {

std::atomic<TSetup*> g_setupInstance{nullptr};

// Default of an Actions entry that the user never saw: on only for an
// unattended update asked to run.
constexpr TSetupOptions kRunByDefault = SetupOptionBit(soAuto) | SetupOptionBit(soUpdate) | SetupOptionBit(soRun);

}  // namespace

TSetup& SetupInstance() {
  TSetup* setup = g_setupInstance.load();
  if (!setup) throw dux::EInvalidOperation(u"There is no setup session");
  return *setup;
}

bool HasSetupInstance() { return g_setupInstance.load() != nullptr; }

TSetup::TSetup(dux::StringView arguments, TSetupParts parts)
    : spawn_(std::move(parts.Spawn)),
      system_(WithMachineDefaults(std::move(parts.System))),
      keepsRollback_(parts.KeepsRollback) {
  g_setupInstance = this;
  try {
    settings_ = std::make_unique<dux::TDUXIniFile>();
    errors_ = std::make_unique<dux::TDUXStringList>();
    productInfo_ = parts.CreateProductInfo(*this);
    resources_ = parts.CreateResources(*this);
    extractHelper_ = std::make_unique<TSetupExtractHelper>(*this);
    changes_ = std::make_unique<TSetupChanges>([this] { return productInfo_->ChangePlaces(); });
    window_ = CreateWindowFor(*this);
    ParseArguments(arguments);
  } catch (...) {
    window_.reset();
    TSetup* self = this;
    g_setupInstance.compare_exchange_strong(self, nullptr);
    throw;
  }
}

TSetup::~TSetup() {
  thread_.reset();
  settings_.reset();
  errors_.reset();
  {
    std::lock_guard guard(lock_);
    listeners_.clear();
  }
  productInfo_.reset();
  extractHelper_.reset();
  resources_.reset();
  window_.reset();
  TSetup* self = this;
  g_setupInstance.compare_exchange_strong(self, nullptr);
}

void TSetup::ParseArguments(dux::StringView arguments) {
  const auto has = [&](const char16_t* name) { return dux::HasSwitch(arguments, name); };
  if (resources_->IsUninstallation()) {
    mode_ = kSetupModeUninstall;
    options_ = 0;
    if (has(u"AUTO")) {
      options_ |= SetupOptionBit(soAuto);
      if (has(u"SILENT")) options_ |= SetupOptionBit(soSilent);
    }
    return;  // the start-up sequence sets the destination from PATH
  }
  mode_ = kSetupModeInstall;
  dux::String autoValue;
  if (!dux::GetSwitchValue(arguments, u"AUTO", autoValue)) {
    options_ = SetupOptionBit(soUpdate);
    SetDestPath(productInfo_->GetDefaultDestPath());
    return;
  }
  options_ = SetupOptionBit(soAuto);
  SetDestPath(autoValue.empty() ? productInfo_->GetDefaultDestPath() : autoValue);
  if (has(u"NOBACKUP")) options_ |= SetupOptionBit(soNoBackup);
  if (has(u"RUN")) options_ |= SetupOptionBit(soRun);
  if (has(u"UPDATE")) {
    if (!productInfo_->CanUpdateInstalled()) {
      throw EInstallerUpdateError(
          dux::Format(u"Cannot install update on v%s", {productInfo_->GetInstalledVersionText()}));
    }
    return;  // PORTABLE and SILENT do not apply to an update
  }
  if (has(u"PORTABLE")) options_ |= SetupOptionBit(soPortable);
  if (has(u"SILENT")) options_ |= SetupOptionBit(soSilent);
}

void TSetup::AddListener(IInstallerNotify* listener) {
  std::lock_guard guard(lock_);
  listeners_.push_back(listener);
}

void TSetup::RemoveListener(IInstallerNotify* listener) {
  std::lock_guard guard(lock_);
  const auto it = std::find(listeners_.begin(), listeners_.end(), listener);
  if (it != listeners_.end()) listeners_.erase(it);
}

void TSetup::DispatchNotify(int32_t code, intptr_t data) {
  std::lock_guard guard(lock_);
  if (code == kNotifyFinished) {
    state_ = kSetupStateFinished;
    // First: the cancel is the reason of what the worker reported after it (what it undid).
    if (data != 0) errors_->Insert(0, resources_->GetText(u"Common", u"E4"));
  }
  // A listener may add or remove listeners (a page that goes away); those
  // removed meanwhile are skipped, those added meanwhile hear from the next
  // notification on.
  const std::vector<IInstallerNotify*> snapshot = listeners_;
  for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
    if (std::find(listeners_.begin(), listeners_.end(), *it) != listeners_.end()) (*it)->Notify(code, data);
  }
}

bool TSetup::HasErrors() const { return errors_->Count() > 0; }

void TSetup::AddError(dux::StringView text) { errors_->Add(dux::String(text)); }

bool TSetup::HasOption(int ordinal) const { return (options_ & SetupOptionBit(ordinal)) != 0; }

void TSetup::SetOption(int ordinal, bool on) {
  const TSetupOptions bit = SetupOptionBit(ordinal);
  SetOptions(on ? TSetupOptions(options_ | bit) : TSetupOptions(options_ & ~bit));
}

void TSetup::SetOptions(TSetupOptions options) {
  if (options == options_) return;
  constexpr TSetupOptions kFixed = SetupOptionBit(soAuto) | SetupOptionBit(soSilent);
  if ((options ^ options_) & kFixed) throw EInstallerMysteryError(u"Invalid Arguments");
  options_ = options;
  ValidateOptions();
}

void TSetup::SetRollback(TSetupRollback* rollback) { changes_->SetRecord(rollback); }

void TSetup::SetDestPath(dux::StringView path) {
  // Judged as given, before the system's full form hides a relative path, and as expanded, when a short
  // name stands for a refused folder; the folder either leads to is judged too.
  TDestinationFolders folders = system_.DestinationFolders();
  folders.Windows = resources_->WindowsFolder();
  folders.ProgramFiles = resources_->ProgramFilesFolder();
  folders.ProgramFilesX86 = resources_->ProgramFilesX86Folder();
  folders.Profile = resources_->UserProfileFolder();
  folders.Desktop = resources_->UserDesktopFolder();
  folders.Documents = resources_->UserDocumentsFolder();
  destProblem_ = DestinationProblem(path, folders, system_.ResolvePath);
  if (path == destPath_) return;
  dux::String normal = ExpandPathForm(path);
  if (!normal.empty() && normal.back() != u'\\') normal += u'\\';
  destPath_ = std::move(normal);
  changes_->Refresh();
  if (destProblem_.empty()) destProblem_ = DestinationProblem(destPath_, folders, system_.ResolvePath);
  ReadInstalled();
}

void TSetup::ReadInstalled() {
  productInfo_->LoadInstalled();
  if (productInfo_->CanUpdateInstalled()) {
    options_ |= SetupOptionBit(soUpdate);
  } else {
    options_ &= TSetupOptions(~SetupOptionBit(soUpdate));
  }
  if (HasOption(soUpdate) && productInfo_->IsInstalledPortable()) options_ |= SetupOptionBit(soPortable);
  ValidateOptions();
}

dux::String TSetup::RecoverInterruptedRun() {
  if (!keepsRollback_ || !TSetupRollback::Exists(destPath_)) return dux::String();
  // Refused (ERollbackRecordRefused) before any change when a run of ours cannot have written it.
  const TRollbackResult result = TSetupRollback::Recover(destPath_, productInfo_->ChangePlaces());
  // What the folder holds now decides between an update and a fresh installation.
  ReadInstalled();
  return RollbackReport([this](dux::StringView key) { return resources_->GetText(u"Common", key); }, result, destPath_,
                        u"R4");
}

void TSetup::CheckInterruptedRun() {
  if (!keepsRollback_ || !TSetupRollback::Exists(destPath_)) return;
  TSetupRollback::CheckRecord(destPath_, productInfo_->ChangePlaces(), MachineRollbackPlatform());
}

bool TSetup::ValidateOptions() {
  if (!productInfo_->CanUpdateInstalled()) options_ &= TSetupOptions(~SetupOptionBit(soUpdate));
  const bool inProgramFiles = IsDestPathInProgramFiles();
  if (inProgramFiles) options_ &= TSetupOptions(~SetupOptionBit(soPortable));
  return inProgramFiles;
}

bool TSetup::IsDestPathInProgramFiles() {
  return dux::IsSameOrInsideFolder(destPath_, resources_->ProgramFilesFolder()) ||
         dux::IsSameOrInsideFolder(destPath_, resources_->ProgramFilesX86Folder());
}

void TSetup::Run(bool wait) {
  if (state_ != kSetupStateIdle) return;
  if (destPath_.empty()) throw EInstallerInstallError(u"DestPath is empty");
  ValidateOptions();
  state_ = kSetupStateRunning;
  // The wait holds its own reference, taken before the worker starts: a StopWorker while it runs takes
  // thread_ away.
  const std::shared_ptr<TSetupThread> thread = std::make_shared<TSetupThread>(*this);
  thread_ = thread;
  thread->Start();
  if (wait) thread->WaitFor();
}

void TSetup::StopWorker() {
  // Taken out first: while the old worker ends, a listener may call this again.
  const std::shared_ptr<TSetupThread> thread = std::move(thread_);
  if (!thread) return;
  thread->Terminate();
  thread->WaitFor();
}

void TSetup::CancelWorker() {
  if (thread_) thread_->Terminate();
}

void TSetup::RunPostInstallActions() {
  if (HasErrors() || mode_ == kSetupModeUninstall) return;
  const bool byDefault = (options_ & kRunByDefault) == kRunByDefault;
  const TSetupScriptGroup& actions = resources_->Script().Actions;
  for (size_t i = 0; i < actions.Count(); ++i) {
    const dux::String& name = actions.Items(i).Name;
    if (!settings_->ReadBool(u"Actions", name, byDefault)) continue;
    if (spawn_) spawn_(resources_->ExpandPath(name));
  }
}

}  // namespace setup
