/*
 * Tests the table's byte layout, how it handles entry counts, and its case-insensitive lookup.
 */
#include "package/file_table.h"

#include <gtest/gtest.h>

#include "dux/memory_stream.h"

namespace setup {
namespace {

TEST(TSetupPackageFileTable, SerialisesNameOffsetSize) {
  TSetupPackageFileTable table;
  TSetupPackageFileTableItem& item = table.Add();
  item.Name = u"A\u00e4";
  item.Offset = 0x0102;
  item.Size = -2;
  dux::TDUXMemoryStream out;
  table.SaveToStream(out);
  // The name has two code units, so its length field is 2 and it takes 4 bytes, with the second
  // character as e4 00. Offset 0x0102 is stored low byte first, and Size -2 as its
  // two's-complement bytes.
  const std::string expected(
      "\x01\x00\x00\x00"  // N
      "\x02\x00"
      "A\x00\xe4\x00"                      // name
      "\x02\x01\x00\x00\x00\x00\x00\x00"   // offset
      "\xfe\xff\xff\xff\xff\xff\xff\xff",  // size
      4 + 2 + 4 + 8 + 8);
  EXPECT_EQ(out.Bytes(), expected);

  TSetupPackageFileTable loaded;
  dux::TDUXMemoryStream in(expected);
  loaded.LoadFromStream(in);
  ASSERT_EQ(loaded.Count(), 1);
  EXPECT_EQ(loaded.Items(0).Name, u"A\u00e4");
  EXPECT_EQ(loaded.Items(0).Offset, 0x0102);
  EXPECT_EQ(loaded.Items(0).Size, -2);
}

TEST(TSetupPackageFileTable, CountsOfZeroOrLessGiveNoItemsAndLargeCountsRunOut) {
  // Read as signed 32-bit values, these are zero and two negative counts, so the entry loop never
  // runs.
  for (const char* count : {"\x00\x00\x00\x00", "\xfb\xff\xff\xff", "\x00\x00\x00\x80"}) {
    TSetupPackageFileTable table;
    dux::TDUXMemoryStream in(std::string(count, 4));
    table.LoadFromStream(in);
    EXPECT_EQ(table.Count(), 0);
  }
  TSetupPackageFileTable table;
  // The one entry's name reads fine (one unit, X), but its offset finds no bytes, so the read
  // fails on the first entry.
  dux::TDUXMemoryStream in(std::string("\xff\xff\xff\x7f\x01\x00X\x00", 8));  // 2^31-1 entries claimed
  EXPECT_THROW(table.LoadFromStream(in), dux::EReadError);
}

TEST(TSetupPackageFileTable, FindIgnoresCaseTakesTheFirstAndNeedsTheSameLength) {
  TSetupPackageFileTable table;
  const char16_t* names[] = {u"Install.xml", u"Languages\\\u0420\u0443\u0441\u0441\u043a\u0438\u0439.lng",
                             u"INSTALL.XML", u""};
  for (const char16_t* name : names) table.Add().Name = name;
  const TSetupPackageFileTableItem* item = nullptr;
  ASSERT_TRUE(table.Find(u"install.xml", item));
  // INSTALL.XML at index 2 also matches, but the first match wins.
  EXPECT_EQ(item, &table.Items(0));
  ASSERT_TRUE(table.Find(u"LANGUAGES\\\u0440\u0443\u0441\u0441\u043a\u0438\u0439.LNG", item));
  EXPECT_EQ(item, &table.Items(1));
  EXPECT_TRUE(table.Find(u"", item));
  // A prefix or a trailing space differs in length, so neither matches.
  EXPECT_FALSE(table.Find(u"Install.xm", item));
  EXPECT_FALSE(table.Find(u"Install.xml ", item));
}

}  // namespace
}  // namespace setup
