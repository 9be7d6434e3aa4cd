/*
 * Forwards the persistent helpers to the session, its resources and its extraction helper, and
 * keeps the progress of each action and the list's mean of it.
 */
#include "core/setup_action.h"

#include "core/setup_extract_helper.h"
#include "core/setup_notify.h"
#include "core/setup_resources_interface.h"

namespace setup {

dux::TDUXIniFile& TSetupPersistent::Settings() const { return session_.Settings(); }
ISetupResources& TSetupPersistent::Resources() const { return session_.Resources(); }
TSetupScript& TSetupPersistent::Script() const { return Resources().Script(); }
TSetupProductInfo& TSetupPersistent::ProductInfo() const { return session_.ProductInfo(); }

// The resources' texts arrive expanded; expanding them again would turn a "\n"
// inside an inserted path (C:\new\) into a line break.
dux::String TSetupPersistent::GetText(dux::StringView section, dux::StringView key) const {
  return Resources().GetText(section, key);
}

dux::String TSetupPersistent::GetCommonText(dux::StringView key) const { return GetText(u"Common", key); }

void TSetupPersistent::Log(dux::StringView text) const { session_.SendNotifyText(kNotifyStatusText, text); }

void TSetupPersistent::Synchronize(const std::function<void()>& call) const { session_.Synchronize(call); }

dux::String TSetupPersistent::ExtractFile(const TSetupScriptFile& entry) const {
  return session_.ExtractHelper().ExtractFile(entry);
}

void TSetupPersistent::ForceDir(const dux::String& folder) const { session_.ExtractHelper().ForceDir(folder); }

void TSetupAction::BuildSummary(TSetupSummaryBuilder&) {}
void TSetupAction::Cancel() {}

// The value 100 is set only after Execute returns normally. An exception leaves the last value the
// action reported, so the list's mean stays below 100.
void TSetupAction::Run() {
  Execute();
  SetProgress(100);
}

void TSetupAction::SetProgress(int32_t value) {
  // An unchanged value fires no OnProgress, so an action that reports 40 twice notifies only once.
  if (value == progress_) return;
  progress_ = value;
  if (OnProgress) OnProgress(*this);
}

int32_t TSetupActionList::Progress() const {
  if (items_.empty()) return 0;
  // The sum is kept in 64 bits so that many actions cannot overflow it. For example, 100, 50 and 0
  // give 150 / 3 = 50, and 100, 100 and 99 give 299 / 3 = 99 after truncation.
  int64_t sum = 0;
  for (const auto& action : items_) sum += action->Progress();
  return int32_t(sum / int64_t(items_.size()));
}

}  // namespace setup
