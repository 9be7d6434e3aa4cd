#include "core/setup_thread.h"

#include <gtest/gtest.h>

#include "core/setup_test_support.h"
#include "dux/string_list.h"
#include "package/package.h"

namespace setup {
namespace {

using testing::ActionScript;
using testing::RecordingListener;
using testing::SessionFixture;
using testing::TestActions;
using testing::TestEvent;
using Heard = std::vector<std::pair<int32_t, intptr_t>>;

class TProgressAction : public TSetupAction {
 public:
  using TSetupAction::TSetupAction;
  void Execute() override {}
};

TEST(ActionList, ProgressIsTheIntegerMean) {
  const struct {
    std::vector<int32_t> progress;
    int32_t mean;
  } cases[] = {{{}, 0}, {{100, 50, 0}, 50}, {{33, 33, 34}, 33}, {{100}, 100}, {{1, 0}, 0}};
  for (const auto& c : cases) {
    testing::FakeSession session;
    TSetupActionList list;
    for (int32_t p : c.progress) {
      auto action = std::make_unique<TProgressAction>(session);
      action->SetProgress(p);
      list.Add(std::move(action));
    }
    EXPECT_EQ(list.Progress(), c.mean);
  }
}

TEST(Action, ProgressNotifiesOnlyChanges) {
  testing::FakeSession session;
  TProgressAction action(session);
  std::vector<int32_t> seen;
  action.OnProgress = [&](TSetupAction& sender) { seen.push_back(sender.Progress()); };
  action.SetProgress(0);  // unchanged from construction
  action.SetProgress(40);
  action.SetProgress(40);
  action.Run();  // ends at 100
  action.Run();
  EXPECT_EQ(seen, (std::vector<int32_t>{40, 100}));
}

TEST(Notify, ProgressPacking) {
  EXPECT_EQ(PackProgress(50, 100), (50 << 16) | 100);
  EXPECT_EQ(PackProgress(0, 0), 0);
  EXPECT_EQ(OverallPercentOf(PackProgress(100, 33)), 100);
  EXPECT_EQ(ActionPercentOf(PackProgress(100, 33)), 33);
  EXPECT_EQ(ActionPercentOf(PackProgress(7, 0x10005)), 5);  // only the low 16 bits of the action
}

TEST(Worker, ErrorText) {
  EXPECT_EQ(ComposeErrorText(u"Disk full", u"stack"),
            u"Disk full\r\n--------------------\r\nstack\r\n--------------------");
  EXPECT_EQ(ComposeErrorText(u"m", u""), u"m\r\n--------------------\r\n\r\n--------------------");
}

// The stack text of a worker's error entry after checking the frame around it; empty on a bad frame.
String StackPart(const String& entry, const String& message) {
  const String head = message + u"\r\n--------------------\r\n";
  const String tail = u"\r\n--------------------";
  const bool framed = entry.size() >= head.size() + tail.size() && entry.starts_with(head) && entry.ends_with(tail);
  EXPECT_TRUE(framed) << dux::ToUtf8(entry);
  return framed ? entry.substr(head.size(), entry.size() - head.size() - tail.size()) : String();
}

// The class and action lines, then (only where throws are recorded) one "module+0xoffset" line per frame.
void ExpectStackText(const String& stack, const String& lines) {
#ifdef _WIN32
  EXPECT_TRUE(stack.starts_with(lines + u"\r\n")) << dux::ToUtf8(stack);
#else
  EXPECT_EQ(stack, lines);
#endif
}

// Runs the worker over test actions whose behaviour `script` sets; returns what a listener heard.
struct WorkerFixture {
  ActionScript script;
  RecordingListener listener;
  SessionFixture session;

  explicit WorkerFixture(int actionCount)
      : session(u"/AUTO=D:\\A", [actionCount](testing::FakeResources&, testing::FakeProductInfo& product) {
          product.actionClasses = TestActions(actionCount);
        }) {
    ActionScript::Current() = &script;
    session.setup->AddListener(&listener);
  }
  ~WorkerFixture() {
    session.setup.reset();
    ActionScript::Current() = nullptr;
  }
};

TEST(Worker, ProgressNotificationsOfEveryAction) {
  WorkerFixture w(2);
  w.script.behaviour[1] = [](TSetupAction& a) {
    a.SetProgress(50);
    a.Log(u"half way");
  };
  w.session.setup->Run(true);
  EXPECT_EQ(w.script.executed, (std::vector<int>{1, 2}));
  const Heard expected = {
      {kNotifyProgress, PackProgress(0, 0)},
      {kNotifyOverallProgress, 0},  // action 1 starts
      {kNotifyProgress, PackProgress(25, 50)},
      {kNotifyOverallProgress, 0},  // 50 %
      {kNotifyStatusText, 0},       // (its address)
      {kNotifyProgress, PackProgress(50, 100)},
      {kNotifyOverallProgress, 0},  // done
      {kNotifyProgress, PackProgress(50, 0)},
      {kNotifyOverallProgress, 0},  // action 2 starts
      {kNotifyProgress, PackProgress(100, 100)},
      {kNotifyOverallProgress, 0},
      {kNotifyFinished, 0},
  };
  ASSERT_EQ(w.listener.heard.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(w.listener.heard[i].first, expected[i].first) << i;
    if (expected[i].first != kNotifyStatusText) {
      EXPECT_EQ(w.listener.heard[i].second, expected[i].second) << i;
    }
  }
  EXPECT_EQ(w.listener.texts, (std::vector<dux::String>{u"half way"}));
  EXPECT_FALSE(w.session.setup->HasErrors());
}

TEST(Worker, NoActionsOnlyFinishes) {
  WorkerFixture w(0);
  w.session.setup->Run(true);
  EXPECT_EQ(w.listener.heard, (Heard{{kNotifyFinished, 0}}));
}

TEST(Worker, FailureEndsTheRunWithOneErrorEntry) {
  WorkerFixture w(3);
  w.script.behaviour[1] = [](TSetupAction&) { throw EInstallerInstallError(u"Cannot write file"); };
  w.session.setup->Run(true);
  EXPECT_EQ(w.script.executed, (std::vector<int>{1}));
  ASSERT_EQ(w.session.setup->Errors().Count(), 1);
  const String stack = StackPart(w.session.setup->Errors().Strings(0), u"Cannot write file");
  ExpectStackText(stack, u"Exception class: EInstallerInstallError\r\nAction: TTestAction<1> (1 of 3)");
#ifdef _WIN32
  // The frames of the throw follow, the first in the action's code in this program.
  EXPECT_NE(stack.find(u"\r\ncore_tests.exe+0x"), String::npos) << dux::ToUtf8(stack);
#endif
  EXPECT_EQ(w.listener.heard.back(), (std::pair<int32_t, intptr_t>{kNotifyFinished, 0}));
  EXPECT_EQ(w.session.setup->State(), kSetupStateFinished);
}

// Nothing on disk changes before the product package has been read whole: an action that changes nothing
// (closing the product, with its pause) runs while the package is still being read; the first that would
// change the disk waits for it and, when it turns out corrupted, never runs.
TEST(Worker, ActionsThatChangeTheDiskWaitForAWholeProductPackage) {
  WorkerFixture w(3);
  w.script.keepDisk = {1};
  std::vector<int> executedBeforeTheWait;
  w.session.resources->waitForProduct = [&] {
    executedBeforeTheWait = w.script.executed;
    throw ESetupPackageReadError();
  };
  w.session.setup->Run(true);
  EXPECT_EQ(executedBeforeTheWait, (std::vector<int>{1}));
  EXPECT_EQ(w.script.executed, (std::vector<int>{1}));
  ASSERT_EQ(w.session.setup->Errors().Count(), 1);
  ExpectStackText(StackPart(w.session.setup->Errors().Strings(0), u"Package was corrupted"),
                  u"Exception class: ESetupPackageReadError\r\nAction: TTestAction<2> (2 of 3)");
}

// The user cancels while the second action waits for the product package: once the package is whole, that
// action does not start (it would delete the old installation and then stop before the new one is written).
TEST(Worker, ACancelDuringThePackageWaitRunsNoFurtherAction) {
  WorkerFixture w(3);
  w.script.keepDisk = {1};
  TestEvent waiting("the wait for the product package"), released("the package to be whole");
  w.session.resources->waitForProduct = [&] {
    waiting.Set();
    released.Wait();
  };
  w.session.setup->Run(false);
  ASSERT_TRUE(waiting.Wait());
  w.session.setup->CancelWorker();
  released.Set();
  w.session.setup->StopWorker();
  EXPECT_EQ(w.script.executed, (std::vector<int>{1}));
  EXPECT_EQ(w.listener.heard.back(), (std::pair<int32_t, intptr_t>{kNotifyFinished, 1}));
  ASSERT_EQ(w.session.setup->Errors().Count(), 1);
  EXPECT_EQ(w.session.setup->Errors().Strings(0), u"Setup was cancelled.");
}

// A check that refuses the run (a bad install target) comes before the first action: nothing ran, not even
// the closing of the product.
TEST(Worker, EveryActionIsCheckedBeforeTheFirstRuns) {
  WorkerFixture w(3);
  std::vector<int> executedBeforeTheCheck{-1};
  w.script.onCheck[3] = [&] {
    executedBeforeTheCheck = w.script.executed;
    throw EInstallerInstallError(u"bad target");
  };
  w.session.setup->Run(true);
  EXPECT_EQ(executedBeforeTheCheck, std::vector<int>{});
  EXPECT_EQ(w.script.executed, std::vector<int>{});
  ASSERT_EQ(w.session.setup->Errors().Count(), 1);
  ExpectStackText(StackPart(w.session.setup->Errors().Strings(0), u"bad target"),
                  u"Exception class: EInstallerInstallError\r\nAction: TTestAction<3> (3 of 3)");
  EXPECT_EQ(w.listener.heard.back(), (std::pair<int32_t, intptr_t>{kNotifyFinished, 0}));
}

TEST(Worker, FailureWhileListingTheActions) {
  WorkerFixture w(0);
  w.session.product->actionClasses = {
      [](ISetupSession&) -> std::unique_ptr<TSetupAction> { throw std::runtime_error("no memory"); }};
  w.session.setup->Run(true);
  ASSERT_EQ(w.session.setup->Errors().Count(), 1);
  ExpectStackText(StackPart(w.session.setup->Errors().Strings(0), u"no memory"),
                  u"Exception class: runtime_error\r\nAction: none (while listing the actions)");
  EXPECT_EQ(w.listener.heard, (Heard{{kNotifyFinished, 0}}));
}

TEST(Worker, StopWhileTheSecondOfFiveRuns) {
  WorkerFixture w(5);
  TestEvent started("the second action's start"), cancelled("the second action's cancel");
  w.script.behaviour[2] = [&](TSetupAction&) {
    started.Set();
    cancelled.Wait();  // a long action that stops early when cancelled
  };
  w.script.onCancel[2] = [&] { cancelled.Set(); };
  w.session.setup->Run(false);
  ASSERT_TRUE(started.Wait());
  w.session.setup->StopWorker();
  EXPECT_EQ(w.script.executed, (std::vector<int>{1, 2}));
  EXPECT_EQ(w.script.cancelled, (std::vector<int>{2}));
  EXPECT_EQ(w.listener.heard.back(), (std::pair<int32_t, intptr_t>{kNotifyFinished, 1}));
  EXPECT_EQ(w.session.setup->State(), kSetupStateFinished);
  ASSERT_EQ(w.session.setup->Errors().Count(), 1);
  EXPECT_EQ(w.session.setup->Errors().Strings(0), u"Setup was cancelled.");
  EXPECT_FALSE(w.session.setup->WorkerExists());
  w.session.setup->Run(true);  // never a second worker
  EXPECT_EQ(w.session.product->populateCount, 1);
}

// The user confirmed cancelling while the worker waits for something only the user can end (a question):
// the request returns at once, and the worker stops after that action.
TEST(Worker, CancelReturnsAtOnceAndTheRunStopsAfterTheRunningAction) {
  WorkerFixture w(3);
  TestEvent started("the second action's start"), cancelled("the second action's cancel"),
      answered("the question's answer");
  w.script.behaviour[2] = [&](TSetupAction&) {
    started.Set();
    answered.Wait();
  };
  w.script.onCancel[2] = [&] { cancelled.Set(); };
  w.session.setup->Run(false);
  ASSERT_TRUE(started.Wait());
  w.session.setup->CancelWorker();
  ASSERT_TRUE(cancelled.Wait());
  EXPECT_EQ(w.session.setup->State(), kSetupStateRunning);
  answered.Set();
  w.session.setup->StopWorker();  // only waits for the end here
  EXPECT_EQ(w.script.executed, (std::vector<int>{1, 2}));
  EXPECT_EQ(w.listener.heard.back(), (std::pair<int32_t, intptr_t>{kNotifyFinished, 1}));
  EXPECT_EQ(w.session.setup->Errors().Strings(0), u"Setup was cancelled.");
}

}  // namespace
}  // namespace setup
