/*
 * Tests the handle wrappers and the OS error type. They check that a wrapper closes its handle
 * exactly once and hands it on when moved, and that put, release and reset free it or give it up
 * as their names say. They check that several aliases use their own "none" value, that a scope
 * guard runs unless released, and that the raised OS error carries the code, the system's text and
 * the extra text.
 */
#include "dux/win/handle.h"

#include <gtest/gtest.h>

#include "dux/win/os_error.h"

namespace dux::win {
namespace {

// GetHandleInformation succeeds only for a handle still open in this process, so a closed handle
// reads as false.
bool IsOpen(HANDLE h) {
  DWORD flags = 0;
  return GetHandleInformation(h, &flags) != 0;
}

// An unnamed, manual-reset, unsignalled event: any kernel object would do for these tests.
HANDLE NewEvent() { return CreateEventW(nullptr, TRUE, FALSE, nullptr); }

TEST(Handle, ClosesOnceAndMovesOwnership) {
  HANDLE raw = NewEvent();
  {
    UniqueHandle a(raw);
    UniqueHandle b(std::move(a));
    EXPECT_FALSE(a);
    EXPECT_EQ(b.get(), raw);
    UniqueHandle c;
    c = std::move(b);
    // Two moves later the handle is still open, because a moved-from wrapper holds "none" and
    // closes nothing.
    EXPECT_TRUE(IsOpen(raw));
  }
  // Only c owned the handle when the scope ended, and its destructor closed it.
  EXPECT_FALSE(IsOpen(raw));
}

TEST(Handle, ResetPutAndRelease) {
  UniqueHandle h(NewEvent());
  const HANDLE first = h.get();
  HANDLE* slot = h.put();  // frees the old handle before the API writes a new one
  EXPECT_FALSE(IsOpen(first));
  *slot = NewEvent();
  // release gives the handle back without closing it and leaves the wrapper empty.
  const HANDLE kept = h.release();
  EXPECT_FALSE(h);
  EXPECT_TRUE(IsOpen(kept));
  h.reset(kept);
  // reset with no argument closes the handle that reset(kept) had just handed back.
  h.reset();
  EXPECT_FALSE(IsOpen(kept));
}

TEST(Handle, EachKindKnowsItsInvalidValue) {
  UniqueHFile none;
  EXPECT_EQ(none.get(), INVALID_HANDLE_VALUE);
  // A failed CreateFileW returns INVALID_HANDLE_VALUE, which UniqueHFile takes as "none".
  UniqueHFile failed(CreateFileW(L"Z:\\no\\such\\folder\\file", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_FALSE(failed);
  UniqueHandle null_kind;
  EXPECT_EQ(null_kind.get(), nullptr);
  UniqueHKey key;
  EXPECT_FALSE(key);
  UniqueHFind find(FindFirstFileW(L"Z:\\no\\such\\folder\\*", nullptr));
  EXPECT_FALSE(find);
}

TEST(Handle, ScopeExitRunsUnlessReleased) {
  int runs = 0;
  {
    auto undo = scope_exit([&] { ++runs; });
  }
  {
    auto undo = scope_exit([&] { ++runs; });
    undo.release();
  }
  // Only the first guard ran; the released one did nothing.
  EXPECT_EQ(runs, 1);
}

TEST(OSError, CarriesTheCodeTheSystemMessageAndTheExtraText) {
  SetLastError(ERROR_FILE_NOT_FOUND);
  try {
    RaiseLastOSError(u"a -> b");
    // Reached only if RaiseLastOSError returned instead of throwing.
    FAIL();
  } catch (const EOSError& e) {
    EXPECT_EQ(e.Code(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(e.Message(), SysErrorMessage(ERROR_FILE_NOT_FOUND) + u"\r\na -> b");
  }
}

}  // namespace
}  // namespace dux::win
