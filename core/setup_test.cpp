/*
 * Tests the setup session through SessionFixture, which builds a session from a command line with
 * fake resources and fake product information that a callback can configure. A parameterised table
 * maps arguments, an uninstaller flag and an installed copy to the expected mode, option bits and
 * destination. The other tests cover destination changes and their effect on the update and
 * portable options, the limits of the option setters, listener order and removal during dispatch,
 * notification payloads, Run's checks, and post-install actions.
 */
#include "core/setup.h"

#include <gtest/gtest.h>

#include "core/setup_test_support.h"
#include "dux/ini_file.h"
#include "dux/string_list.h"

namespace setup {
namespace {

using testing::FakeProductInfo;
using testing::FakeResources;
using testing::InstalledCopy;
using testing::RecordingListener;
using testing::SessionFixture;

// Ordinal n becomes bit 1 << n, so {soAuto, soSilent} gives 0x01 | 0x08 = 0x09.
constexpr TSetupOptions Bits(std::initializer_list<TSetupOption> options) {
  TSetupOptions bits = 0;
  for (TSetupOption o : options) bits |= SetupOptionBit(o);
  return bits;
}

// One table row: the command line, whether the package is an uninstaller, the copy found at every
// destination, and the expected mode, option mask and destination.
struct ArgumentCase {
  const char16_t* arguments;
  bool uninstaller;
  InstalledCopy installedAtDest;  // found at every destination
  uint8_t mode;
  TSetupOptions options;
  const char16_t* destPath;
};

class SessionArguments : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(SessionArguments, ModeOptionsAndDestination) {
  const ArgumentCase& c = GetParam();
  // The same installed copy is placed at all three destinations the table uses, so a row's outcome
  // depends on its arguments and not on which destination is chosen.
  SessionFixture f(c.arguments, [&](FakeResources& res, FakeProductInfo& product) {
    res.uninstaller = c.uninstaller;
    for (const char16_t* dest : {u"C:\\Program Files\\VORN\\", u"D:\\Apps\\VORN\\", u"D:\\P\\"}) {
      product.installed[dest] = c.installedAtDest;
    }
  });
  EXPECT_EQ(f.setup->Mode(), c.mode);
  EXPECT_EQ(f.setup->Options(), c.options);
  EXPECT_EQ(f.setup->DestPath(), c.destPath);
}

// kUpdatable and kPortableCopy differ only in the second field, which the table shows adds
// soPortable alongside soUpdate.
const InstalledCopy kNone{};
const InstalledCopy kUpdatable{true, false, 5300};
const InstalledCopy kPortableCopy{true, true, 5300};

// A destination comes back with a trailing backslash, so '/AUTO=D:\P' yields 'D:\P\'. Switches
// match ignoring case, as the lower-case row shows. An uninstallation has mode 1 and an empty
// destination.
INSTANTIATE_TEST_SUITE_P(
    Table, SessionArguments,
    ::testing::Values(
        // Without AUTO only the destination is read; the update option follows the installed copy.
        ArgumentCase{u"", false, kNone, 0, 0, u"C:\\Program Files\\VORN\\"},
        ArgumentCase{u"", false, kUpdatable, 0, Bits({soUpdate}), u"C:\\Program Files\\VORN\\"},
        ArgumentCase{u"/SILENT /RUN /NOBACKUP", false, kNone, 0, 0, u"C:\\Program Files\\VORN\\"},
        ArgumentCase{u"/AUTO", false, kNone, 0, Bits({soAuto}), u"C:\\Program Files\\VORN\\"},
        ArgumentCase{u"/AUTO=D:\\Apps\\VORN", false, kNone, 0, Bits({soAuto}), u"D:\\Apps\\VORN\\"},
        ArgumentCase{u"/auto /silent /nobackup /run", false, kNone, 0, Bits({soAuto, soSilent, soNoBackup, soRun}),
                     u"C:\\Program Files\\VORN\\"},
        ArgumentCase{u"/AUTO=D:\\P /PORTABLE", false, kNone, 0, Bits({soAuto, soPortable}), u"D:\\P\\"},
        // Each argument quoted whole, as launchers that quote every argument write them.
        ArgumentCase{u"\"/AUTO=D:\\Apps X\\VORN\" \"/SILENT\"", false, kNone, 0, Bits({soAuto, soSilent}),
                     u"D:\\Apps X\\VORN\\"},
        // Portable under Program Files stays until Run validates the options.
        ArgumentCase{u"/AUTO /PORTABLE", false, kNone, 0, Bits({soAuto, soPortable}), u"C:\\Program Files\\VORN\\"},
        // An update reads nothing after UPDATE.
        ArgumentCase{u"/AUTO=D:\\P /UPDATE /SILENT /PORTABLE", false, kUpdatable, 0, Bits({soAuto, soUpdate}),
                     u"D:\\P\\"},
        // A portable copy that can be updated makes the run portable.
        ArgumentCase{u"/AUTO=D:\\P", false, kPortableCopy, 0, Bits({soAuto, soUpdate, soPortable}), u"D:\\P\\"},
        // Uninstall.ini in the product package: an uninstallation; only AUTO and SILENT count.
        ArgumentCase{u"/AUTO=D:\\P /SILENT /RUN /NOBACKUP /PORTABLE", true, kUpdatable, 1, Bits({soAuto, soSilent}),
                     u""},
        ArgumentCase{u"/SILENT", true, kNone, 1, 0, u""}));

// The third field is a version number: 5402 appears as v5.40 in the message. The session throws
// during construction, and the failed session must not stay registered as the instance.
TEST(Session, UpdateWithoutUpdatableCopyIsRefused) {
  try {
    SessionFixture f(u"/AUTO /UPDATE", [](FakeResources&, FakeProductInfo& product) {
      product.installed[u"C:\\Program Files\\VORN\\"] = InstalledCopy{false, false, 5402};
    });
    FAIL() << "no exception";
  } catch (const EInstallerUpdateError& e) {
    EXPECT_EQ(e.Message(), u"Cannot install update on v5.40");
  }
  EXPECT_FALSE(HasSetupInstance());
}

// While the session lives it is the global instance; once it is destroyed, HasSetupInstance is
// false and SetupInstance throws.
TEST(Session, IsSetupInstanceWhileItLives) {
  {
    SessionFixture f(u"");
    EXPECT_EQ(&SetupInstance(), f.setup.get());
  }
  EXPECT_FALSE(HasSetupInstance());
  EXPECT_THROW(SetupInstance(), dux::EInvalidOperation);
}

// loadCount counts product-information reads, and SetDestPath rereads only when the text differs
// case-sensitively. A non-empty path gains a trailing backslash, and an empty path stays empty.
TEST(Session, SetDestPath) {
  SessionFixture f(u"/AUTO=D:\\A");
  const int loads = f.product->loadCount;
  f.setup->SetDestPath(u"D:\\A\\");  // the same text: nothing is read again
  EXPECT_EQ(f.product->loadCount, loads);
  f.setup->SetDestPath(u"D:\\a\\");  // compared case-sensitively
  EXPECT_EQ(f.product->loadCount, loads + 1);
  EXPECT_EQ(f.setup->DestPath(), u"D:\\a\\");
  f.setup->SetDestPath(u"relative\\dir");  // other relative paths stay as they are
  EXPECT_EQ(f.setup->DestPath(), u"relative\\dir\\");
  f.setup->SetDestPath(u"");
  EXPECT_EQ(f.setup->DestPath(), u"");
}

// Moving to a destination that holds an updatable portable copy adds both options. Moving away
// drops update but keeps portable, which only a Program Files destination removes.
TEST(Session, DestinationDecidesUpdateAndPortable) {
  SessionFixture f(u"/AUTO=D:\\New", [](FakeResources&, FakeProductInfo& product) {
    product.installed[u"D:\\Old\\"] = InstalledCopy{true, true, 5300};
  });
  f.setup->SetDestPath(u"D:\\Old");
  EXPECT_EQ(f.setup->Options(), Bits({soAuto, soUpdate, soPortable}));
  f.setup->SetDestPath(u"D:\\New");  // update goes; portable is never removed here
  EXPECT_EQ(f.setup->Options(), Bits({soAuto, soPortable}));
  f.setup->SetDestPath(u"c:\\program files (x86)\\VORN");  // but inside Program Files it is
  EXPECT_EQ(f.setup->Options(), Bits({soAuto}));
}

// Program Files detection ignores case and accepts the (x86) folder. It needs the whole folder
// name on drive C, so 'Program Files Extra' and the D drive do not count. ValidateOptions returns
// true for exactly the same rows here.
TEST(Session, ProgramFilesFolders) {
  SessionFixture f(u"/AUTO=D:\\A");
  const struct {
    const char16_t* dest;
    bool inside;
  } cases[] = {
      {u"C:\\Program Files\\VORN", true},    {u"c:\\PROGRAM FILES\\", true},
      {u"C:\\Program Files (x86)\\X", true}, {u"C:\\Program Files Extra\\VORN", false},
      {u"D:\\Program Files\\VORN", false},   {u"C:\\Program", false},
  };
  for (const auto& c : cases) {
    f.setup->SetDestPath(c.dest);
    EXPECT_EQ(f.setup->IsDestPathInProgramFiles(), c.inside) << dux::ToUtf8(c.dest);
    EXPECT_EQ(f.setup->ValidateOptions(), c.inside) << dux::ToUtf8(c.dest);
  }
}

// The option set spans ordinals 0 to 7, so ordinal 7 maps to 0x80 while 8 and -1 are ignored.
// SetOptions rejects any mask that changes the auto or silent bits taken from the command line and
// leaves the options as they were. It also drops portable inside Program Files, and update when
// there is no updatable copy.
TEST(Session, Options) {
  SessionFixture f(u"/AUTO=D:\\A");
  f.setup->SetOption(soRun, true);
  f.setup->SetOption(7, true);  // ordinals 6 and 7 belong to the set
  EXPECT_EQ(f.setup->Options(), Bits({soAuto, soRun}) | 0x80);
  EXPECT_TRUE(f.setup->HasOption(7));
  f.setup->SetOption(8, true);  // outside the set: nothing
  f.setup->SetOption(-1, true);
  EXPECT_EQ(f.setup->Options(), Bits({soAuto, soRun}) | 0x80);
  EXPECT_FALSE(f.setup->HasOption(8));
  f.setup->SetOptions(Bits({soAuto, soNoBackup}));
  EXPECT_EQ(f.setup->Options(), Bits({soAuto, soNoBackup}));
  // Unattended and silent are fixed at construction.
  for (TSetupOptions changed : {TSetupOptions(0), Bits({soAuto, soSilent, soNoBackup})}) {
    try {
      f.setup->SetOptions(changed);
      FAIL() << "no exception";
    } catch (const EInstallerMysteryError& e) {
      EXPECT_EQ(e.Message(), u"Invalid Arguments");
    }
  }
  EXPECT_EQ(f.setup->Options(), Bits({soAuto, soNoBackup}));
  // Portable inside Program Files is dropped as it is set; so is update without an updatable copy.
  f.setup->SetDestPath(u"C:\\Program Files\\VORN");
  f.setup->SetOptions(Bits({soAuto, soPortable, soUpdate}));
  EXPECT_EQ(f.setup->Options(), Bits({soAuto}));
}

// Listeners are called newest first, and removing one leaves the order of the others unchanged.
TEST(Session, ListenersAreCalledNewestFirst) {
  SessionFixture f(u"");
  std::vector<int> order;
  RecordingListener a, b, c;
  a.onNotify = [&](int32_t, intptr_t) { order.push_back(1); };
  b.onNotify = [&](int32_t, intptr_t) { order.push_back(2); };
  c.onNotify = [&](int32_t, intptr_t) { order.push_back(3); };
  f.setup->AddListener(&a);
  f.setup->AddListener(&b);
  f.setup->AddListener(&c);
  f.setup->SendNotify(kNotifyPageState, 0);
  EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
  f.setup->RemoveListener(&b);
  order.clear();
  f.setup->SendNotify(kNotifyPageState, 0);
  EXPECT_EQ(order, (std::vector<int>{3, 1}));
}

// The newer listener runs first and removes the older one, which must then not be called in the
// same dispatch.
TEST(Session, ListenerRemovedDuringDispatchIsNotCalled) {
  SessionFixture f(u"");
  RecordingListener older, newer;
  newer.onNotify = [&](int32_t, intptr_t) { f.setup->RemoveListener(&older); };
  f.setup->AddListener(&older);
  f.setup->AddListener(&newer);
  f.setup->SendNotify(kNotifyPageState, 0);
  EXPECT_EQ(newer.heard.size(), 1u);
  EXPECT_TRUE(older.heard.empty());
}

// The finished state is set before the listeners run, since the listener checks it during the
// call. A non-zero parameter adds the cancellation message to the error list, and zero adds
// nothing.
TEST(Session, FinishedNotification) {
  for (intptr_t data : {0, 1}) {
    SessionFixture f(u"");
    RecordingListener listener;
    listener.onNotify = [&](int32_t, intptr_t) { EXPECT_EQ(f.setup->State(), kSetupStateFinished); };
    f.setup->AddListener(&listener);
    f.setup->SendNotify(kNotifyFinished, int32_t(data));
    EXPECT_EQ(f.setup->State(), kSetupStateFinished);
    ASSERT_EQ(f.setup->Errors().Count(), data);
    if (data) {
      EXPECT_EQ(f.setup->Errors().Strings(0), u"Setup was cancelled.");
    }
    EXPECT_EQ(listener.heard, (std::vector<std::pair<int32_t, intptr_t>>{{kNotifyFinished, data}}));
  }
}

// Progress packs the overall and action percentages into one value. A negative int32 reaches the
// listeners sign-extended, and text notifications deliver their text, empty text included.
TEST(Session, NotificationsCarryTheirValues) {
  SessionFixture f(u"");
  RecordingListener listener;
  f.setup->AddListener(&listener);
  f.setup->SendNotify(kNotifyProgress, PackProgress(40, 75));
  f.setup->SendNotify(kNotifyPageState, -1);  // widened with its sign
  f.setup->SendNotifyText(kNotifyStatusText, u"Copying \u00e4 files");
  f.setup->SendNotifyText(kNotifyStatusText, u"");
  ASSERT_EQ(listener.heard.size(), 4u);
  EXPECT_EQ(OverallPercentOf(listener.heard[0].second), 40);
  EXPECT_EQ(ActionPercentOf(listener.heard[0].second), 75);
  EXPECT_EQ(listener.heard[1].second, -1);
  EXPECT_EQ(listener.texts, (std::vector<dux::String>{u"Copying \u00e4 files", u""}));
}

// An empty destination makes Run throw before the state changes, so the session stays idle.
TEST(Session, RunNeedsADestination) {
  SessionFixture f(u"");
  f.setup->SetDestPath(u"");
  try {
    f.setup->Run(true);
    FAIL() << "no exception";
  } catch (const EInstallerInstallError& e) {
    EXPECT_EQ(e.Message(), u"DestPath is empty");
  }
  EXPECT_EQ(f.setup->State(), kSetupStateIdle);
}

// The state is already finished when Run(true) returns. A second call starts no second worker:
// products are populated once and only one finished notification arrives. Run also validated the
// options, dropping portable under the default Program Files destination.
TEST(Session, RunStartsOneWorkerAndValidatesOptions) {
  SessionFixture f(u"/AUTO /PORTABLE");
  ASSERT_TRUE(f.setup->HasOption(soPortable));
  RecordingListener listener;
  f.setup->AddListener(&listener);
  f.setup->Run(true);
  f.setup->Run(true);
  EXPECT_EQ(f.product->populateCount, 1);
  EXPECT_FALSE(f.setup->HasOption(soPortable));
  EXPECT_EQ(f.setup->State(), kSetupStateFinished);
  EXPECT_EQ(listener.heard, (std::vector<std::pair<int32_t, intptr_t>>{{kNotifyFinished, 0}}));
}

// An action is on by default only with /RUN on an updatable copy; every other combination starts
// nothing. $DEST is replaced by the destination without doubling the backslash, so
// '$DEST\ReadMe.txt' under 'D:\A\' becomes 'D:\A\ReadMe.txt'.
TEST(Session, PostInstallActions) {
  const auto configure = [](FakeResources& res, FakeProductInfo&) {
    res.script.LoadFromBytes(
        "<s><product><Settings><Item name='ProductName' value='VORN'/></Settings>"
        "<Actions><File name='$DEST\\VORN.exe'/><File name='$DEST\\ReadMe.txt'/></Actions></product></s>");
  };
  const struct {
    const char16_t* arguments;
    bool updatable;
    std::vector<dux::String> expected;
  } cases[] = {
      {u"/AUTO=D:\\A", false, {}},
      {u"/AUTO=D:\\A /RUN", false, {}},
      {u"/AUTO=D:\\A", true, {}},
      {u"/AUTO=D:\\A /RUN", true, {u"D:\\A\\VORN.exe", u"D:\\A\\ReadMe.txt"}},  // every default on
  };
  for (const auto& c : cases) {
    SessionFixture f(c.arguments, [&](FakeResources& res, FakeProductInfo& product) {
      configure(res, product);
      product.installed[u"D:\\A\\"] = InstalledCopy{c.updatable, false, 5300};
    });
    // spawned records what the session starts, in script order.
    f.setup->RunPostInstallActions();
    EXPECT_EQ(f.spawned, c.expected) << dux::ToUtf8(c.arguments) << " updatable " << c.updatable;
  }
  // The settings decide over the default; a failed run or an uninstallation starts nothing.
  SessionFixture f(u"/AUTO=D:\\A", configure);
  // A stored true under Actions for an entry's name starts that entry even without /RUN or an
  // update, and only that entry.
  f.setup->Settings().WriteBool(u"Actions", u"$DEST\\ReadMe.txt", true);
  f.setup->RunPostInstallActions();
  EXPECT_EQ(f.spawned, (std::vector<dux::String>{u"D:\\A\\ReadMe.txt"}));
  // Any entry in the error list stops the actions, so the spawned count stays at one.
  f.setup->Errors().Add(u"failed");
  f.setup->RunPostInstallActions();
  EXPECT_EQ(f.spawned.size(), 1u);
  // An uninstallation starts nothing, even when the settings turn an action on.
  SessionFixture u(u"/AUTO", [&](FakeResources& res, FakeProductInfo& product) {
    configure(res, product);
    res.uninstaller = true;
  });
  u.setup->Settings().WriteBool(u"Actions", u"$DEST\\ReadMe.txt", true);
  u.setup->RunPostInstallActions();
  EXPECT_TRUE(u.spawned.empty());
}

}  // namespace
}  // namespace setup
