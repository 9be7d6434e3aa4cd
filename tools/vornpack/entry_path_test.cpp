/*
 * Checks the name-to-path mapping against a table of accepted names and refused escapes (parent
 * steps, roots, drives, streams, empty components, NUL), and checks the backslash joining of
 * EntryNameOf.
 */
#include "tools/vornpack/entry_path.h"

#include <gtest/gtest.h>

namespace vornpack {
namespace {

TEST(EntryRelativePath, MapsWindowsNamesAndRefusesEscapes) {
  struct Case {
    dux::String name;
    // Expected paths are UTF-8 in generic form, with forward slashes, so they compare the same on
    // every platform.
    const char* path;  // generic form, or nullptr when refused
  } cases[] = {
      {u"Install.xml", "Install.xml"},
      {u"Skins\\Dark\\main.png", "Skins/Dark/main.png"},
      {u"Plugins/codec.dll", "Plugins/codec.dll"},
      {u"a\\.hidden\\...x", "a/.hidden/...x"},
      {u"\u0420\u0443\u0441\\\u00e4.lng", "\xd0\xa0\xd1\x83\xd1\x81/\xc3\xa4.lng"},
      {u"", nullptr},
      {u"..\\evil.dll", nullptr},
      {u"Skins\\..\\..\\evil.dll", nullptr},
      {u"Skins\\..", nullptr},
      {u".\\a", nullptr},
      {u". .\\a", nullptr},
      {u"\\Windows\\evil.dll", nullptr},
      {u"/etc/passwd", nullptr},
      {u"\\\\server\\share\\x", nullptr},
      {u"C:\\Windows\\evil.dll", nullptr},
      {u"C:evil.dll", nullptr},
      {u"file.txt:stream", nullptr},
      {u"a\\\\b", nullptr},
      {u"dir\\", nullptr},
      {dux::String(u"a\0b", 3), nullptr},
  };
  // A refused name must yield no value. An accepted one must match its expected generic path and
  // must not be absolute.
  for (const Case& c : cases) {
    const auto path = EntryRelativePath(c.name);
    if (c.path == nullptr) {
      EXPECT_FALSE(path.has_value()) << dux::ToUtf8(c.name);
    } else {
      // ASSERT ends the test here, so path is never dereferenced when it is empty.
      ASSERT_TRUE(path.has_value()) << dux::ToUtf8(c.name);
      EXPECT_EQ(dux::ToUtf8(path->generic_u16string()), c.path);
      EXPECT_FALSE(path->is_absolute());
    }
  }
}

TEST(EntryNameOf, JoinsWithBackslashes) {
  // A path built with the platform separator still comes out with backslashes.
  EXPECT_EQ(EntryNameOf(std::filesystem::path("Skins") / "Dark" / "main.png"), u"Skins\\Dark\\main.png");
  EXPECT_EQ(EntryNameOf("VORN.exe"), u"VORN.exe");
}

}  // namespace
}  // namespace vornpack
