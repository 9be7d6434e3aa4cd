// Fakes for building a session in tests: resources with a script and texts, product information whose
// installed copies are a table, test actions whose behaviour each test sets, and an event that the main
// thread waits for while the worker's notifications are dispatched.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include "dux/win/handle.h"
#include "dux/win/main_thread_wait.h"
#endif

#include <gtest/gtest.h>

#include "core/setup.h"
#include "core/setup_action.h"
#include "core/setup_changes.h"
#include "core/setup_errors.h"
#include "core/setup_extract_helper.h"
#include "core/setup_macros.h"
#include "core/setup_notify.h"
#include "core/setup_product_info.h"
#include "core/setup_resources_interface.h"
#include "core/setup_script.h"
#include "dux/ini_file.h"
#include "dux/memory_stream.h"

namespace setup::testing {

using dux::String;
using dux::StringView;

class FakeResources : public ISetupResources {
 public:
  // The session whose destination $DEST stands for; null: $DEST stays.
  ISetupSession* session = nullptr;
  TSetupScript script;
  bool uninstaller = false;  // the product package holds Uninstall.ini
  std::map<String, String> texts{{u"Common/E4", u"Setup was cancelled."}};

  // What WaitForProductPackage does (null: returns at once); it may throw as a corrupted package does.
  std::function<void()> waitForProduct;

  TSetupScript& Script() override { return script; }
  bool ProductPackageHasFile(StringView name) override { return uninstaller && name == u"Uninstall.ini"; }
  void WaitForProductPackage() override {
    if (waitForProduct) waitForProduct();
  }
  std::unique_ptr<dux::TDUXStream> GetStream(StringView name) override {
    throw EInstallerInstallError(u"Cannot locate \"" + String(name) + u"\" file in setup archive");
  }
  std::unique_ptr<dux::TDUXStringList> GetStrings(StringView name) override {
    GetStream(name);
    return nullptr;
  }
  String GetText(StringView section, StringView key) override {
    const auto it = texts.find(String(section) + u"/" + String(key));
    return it == texts.end() ? String() : it->second;
  }
  String languageName = u"English";
  String GetLanguageFamily() override { return u"EN"; }
  String LanguageName() override { return languageName; }
  String ExpandMacros(StringView text) override {
    String s(text);
    for (size_t at; session && (at = s.find(u"$DEST")) != String::npos;) s.replace(at, 5, session->DestPath());
    return s;
  }
  String ExpandPath(StringView text) override { return MakeValidPath(ExpandMacros(text)); }
  String DesktopFolder() override { return u"C:\\Users\\Public\\Desktop\\"; }
  String ProgramFilesFolder() override { return u"C:\\Program Files\\"; }
  String ProgramFilesX86Folder() override { return u"C:\\Program Files (x86)\\"; }
  String ProgramsFolder() override { return u"C:\\ProgramData\\Start Menu\\Programs\\"; }
  String UserDesktopFolder() override { return u"C:\\Users\\me\\Desktop\\"; }
  String WindowsFolder() override { return u"C:\\Windows\\"; }
  String UserProfileFolder() override { return u"C:\\Users\\me\\"; }
  String UserDocumentsFolder() override { return u"C:\\Users\\me\\Documents\\"; }
};

// A session without a TSetup, for the parts tested alone (product information, resources, helpers): the
// test sets its fields; Synchronize runs the call at once, notifications and errors are recorded.
class FakeSession : public ISetupSession {
 public:
  dux::TDUXIniFile settings;
  FakeResources fakeResources;
  ISetupResources* resources = &fakeResources;  // another object's, when a test sets one
  TSetupProductInfo* productInfo = nullptr;     // set before a question reaches it
  TSetupOptions options = 0;
  uint8_t mode = kSetupModeInstall;
  String destPath;
  std::vector<String> errors;
  std::vector<std::pair<int32_t, int32_t>> notified;
  std::vector<String> statusTexts;
  TSetupSystem system = WithMachineDefaults({});  // a test replaces members it answers itself
  std::vector<String> morePlaces;                 // folders a run may change besides the destination
  std::vector<String> moreKeys;                   // registry keys a run may change

  FakeSession() { fakeResources.session = this; }
  FakeSession(const FakeSession&) = delete;
  FakeSession& operator=(const FakeSession&) = delete;

  dux::TDUXIniFile& Settings() override { return settings; }
  ISetupResources& Resources() override { return *resources; }
  TSetupProductInfo& ProductInfo() override {
    if (!productInfo) throw dux::EInvalidOperation(u"The fake session has no product information");
    return *productInfo;
  }
  TSetupExtractHelper& ExtractHelper() override {
    if (!extractHelper_) extractHelper_ = std::make_unique<TSetupExtractHelper>(*this);
    return *extractHelper_;
  }
  bool HasOption(int ordinal) const override { return (options & SetupOptionBit(ordinal)) != 0; }
  uint8_t Mode() const override { return mode; }
  const String& DestPath() const override { return destPath; }
  void SendNotify(int32_t code, int32_t param) override { notified.emplace_back(code, param); }
  void SendNotifyText(int32_t, StringView text) override { statusTexts.emplace_back(text); }
  void Synchronize(const std::function<void()>& call) override { call(); }
  void AddError(StringView text) override { errors.emplace_back(text); }
  const TSetupSystem& System() const override { return system; }
  // The product information's places when it is set, else the destination; and `morePlaces`.
  TSetupChanges& Changes() override {
    if (!changes_)
      changes_ = std::make_unique<TSetupChanges>([this] {
        TChangePlaces places = productInfo ? productInfo->ChangePlaces() : BasicChangePlaces(destPath, {});
        places.Folders.insert(places.Folders.end(), morePlaces.begin(), morePlaces.end());
        places.Keys.insert(places.Keys.end(), moreKeys.begin(), moreKeys.end());
        return places;
      });
    return *changes_;
  }
  void SetRollback(TSetupRollback* rollback) override { Changes().SetRecord(rollback); }

  // The script of the fake resources from the settings' items, e.g. "<Item name='ProductName' value='X'/>".
  void SetScript(const std::string& settingItems) {
    fakeResources.script.LoadFromBytes("<script><product><Settings>" + settingItems + "</Settings></product></script>");
  }

 private:
  std::unique_ptr<TSetupExtractHelper> extractHelper_;
  std::unique_ptr<TSetupChanges> changes_;
};

// An installed copy that the product information "finds" at a destination.
struct InstalledCopy {
  bool updatable = false;
  bool portable = false;
  int32_t version = 0;
};

class FakeProductInfo : public TSetupProductInfo {
 public:
  using TSetupProductInfo::TSetupProductInfo;

  std::map<String, InstalledCopy> installed;  // by destination, as the session passes it
  std::vector<TSetupActionClass> actionClasses;
  bool installedElsewhere = false;  // a copy registered or running somewhere on the machine
  int loadCount = 0;
  int populateCount = 0;
  std::vector<String> moreFolders;  // places a run may change besides the base class's

  TChangePlaces ChangePlaces() const override {
    TChangePlaces places = TSetupProductInfo::ChangePlaces();
    places.Folders.insert(places.Folders.end(), moreFolders.begin(), moreFolders.end());
    return places;
  }

  bool CanUpdateInstalled() const override { return current_.updatable; }
  bool IsInstalledPortable() const override { return current_.portable; }
  int32_t GetInstalledVersion() const override { return current_.version; }
  bool FindsInstallationElsewhere() const override { return installedElsewhere; }
  void LoadInstalled() override {
    ++loadCount;
    const auto it = installed.find(Session().DestPath());
    current_ = it == installed.end() ? InstalledCopy{} : it->second;
  }
  void PopulateActions(const TSetupActionClassProc& proc) override {
    ++populateCount;
    for (TSetupActionClass actionClass : actionClasses) proc(actionClass);
  }

 private:
  InstalledCopy current_;
};

// A session over the fakes; `configure` runs on the fakes before the arguments are read.
struct SessionFixture {
  FakeResources* resources = nullptr;
  FakeProductInfo* product = nullptr;
  std::vector<String> spawned;
  std::unique_ptr<TSetup> setup;

  explicit SessionFixture(StringView arguments,
                          const std::function<void(FakeResources&, FakeProductInfo&)>& configure = {},
                          TSetupSystem system = {}) {
    TSetupParts parts;
    parts.System = std::move(system);
    parts.CreateProductInfo = [this](ISetupSession& session) {
      auto info = std::make_unique<FakeProductInfo>(session);
      product = info.get();
      return info;
    };
    parts.CreateResources = [this, &configure](ISetupSession& session) {
      auto res = std::make_unique<FakeResources>();
      res->session = &session;
      res->script.LoadFromBytes(
          "<s><product><Settings><Item name='ProductName' value='VORN'/></Settings></product></s>");
      resources = res.get();
      if (configure) configure(*resources, *product);
      return res;
    };
    parts.Spawn = [this](const String& commandLine) { spawned.push_back(commandLine); };
    setup = std::make_unique<TSetup>(arguments, std::move(parts));
  }
};

// Records what the listener heard; kNotifyStatusText texts are copied during the call.
struct RecordingListener : IInstallerNotify {
  std::vector<std::pair<int32_t, intptr_t>> heard;
  std::vector<String> texts;
  std::function<void(int32_t, intptr_t)> onNotify;
  void Notify(int32_t code, intptr_t data) override {
    heard.emplace_back(code, data);
    if (code == kNotifyStatusText) texts.push_back(NotifyText(data));
    if (onNotify) onNotify(code, data);
  }
};

// Set by one thread, waited for by another, within a bound: a wait that runs out fails the test, naming
// what it waited for, and returns false. On Windows' main thread the wait keeps dispatching the worker's
// notifications, as every wait of the program's main thread does.
class TestEvent {
 public:
  explicit TestEvent(const char* what = "the test's event") : what_(what) {}

#ifdef _WIN32
  void Set() { SetEvent(event_.get()); }
  bool Wait(std::chrono::milliseconds bound = kBound) {
    if (dux::win::MainThreadWait(event_.get(), static_cast<uint32_t>(bound.count())) == dux::win::WaitResult::Signaled)
      return true;
    return TimedOut(bound);
  }

 private:
  dux::win::UniqueHandle event_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
#else
  void Set() {
    std::lock_guard guard(lock_);
    set_ = true;
    changed_.notify_all();
  }
  bool Wait(std::chrono::milliseconds bound = kBound) {
    std::unique_lock guard(lock_);
    return changed_.wait_for(guard, bound, [this] { return set_; }) || TimedOut(bound);
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool set_ = false;
#endif
  static constexpr std::chrono::milliseconds kBound{30000};

  bool TimedOut(std::chrono::milliseconds bound) const {
    ADD_FAILURE() << "waited " << bound.count() << " ms for " << what_ << " in vain";
    return false;
  }

  const char* what_;
};

// What the test actions do: each test sets a script before the run.
struct ActionScript {
  std::mutex lock;
  std::vector<int> executed;
  std::vector<int> cancelled;
  std::map<int, std::function<void(TSetupAction&)>> behaviour;  // by action number, 1-based
  std::map<int, std::function<void()>> onCancel;                // runs on the cancelling thread
  std::map<int, std::function<void()>> onCheck;                 // the check before the run
  std::set<int> keepDisk;                                       // actions that change nothing on disk

  static ActionScript*& Current() {
    static ActionScript* current = nullptr;
    return current;
  }
};

template <int N>
class TTestAction : public TSetupAction {
 public:
  using TSetupAction::TSetupAction;
  void Execute() override {
    ActionScript& script = *ActionScript::Current();
    {
      std::lock_guard guard(script.lock);
      script.executed.push_back(N);
    }
    const auto it = script.behaviour.find(N);
    if (it != script.behaviour.end()) it->second(*this);
  }
  void Check() override {
    const auto it = ActionScript::Current()->onCheck.find(N);
    if (it != ActionScript::Current()->onCheck.end()) it->second();
  }
  bool ChangesDisk() const override { return ActionScript::Current()->keepDisk.count(N) == 0; }
  void Cancel() override {
    ActionScript& script = *ActionScript::Current();
    {
      std::lock_guard guard(script.lock);
      script.cancelled.push_back(N);
    }
    const auto it = script.onCancel.find(N);
    if (it != script.onCancel.end()) it->second();
  }
};

inline std::vector<TSetupActionClass> TestActions(int count) {
  const std::vector<TSetupActionClass> all = {SetupActionClass<TTestAction<1>>, SetupActionClass<TTestAction<2>>,
                                              SetupActionClass<TTestAction<3>>, SetupActionClass<TTestAction<4>>,
                                              SetupActionClass<TTestAction<5>>};
  return std::vector<TSetupActionClass>(all.begin(), all.begin() + count);
}

}  // namespace setup::testing
