// The driver acting on a small program of ours: finding its windows, reading and changing them, answering
// its dialogs, refusing what a user could not do, and taking its picture.
#include <gtest/gtest.h>
#include <windows.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "dux/format.h"
#include "dux/win/os_error.h"
#include "tests/win/win_test_driver.h"

namespace setup::test {
namespace {

// These ids and the class name are the ones driver_target_main.cpp gives its controls and main
// window, so a change there must be made here too.
constexpr int kStatus = 100, kName = 101, kColour = 102;  // the target's control ids
constexpr char16_t kTargetClass[] = u"VornDriverTarget";

// Takes this test program's own path up to and including the last backslash, then appends `name`;
// with no backslash, npos + 1 is 0 and only `name` is left.
String ProgramBeside(const char16_t* name) {
  wchar_t self[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  String path = dux::win::FromW(self, n);
  return path.substr(0, path.find_last_of(u'\\') + 1) + name;
}

// The target's command line; Format rather than operator+, which trips a false -Wrestrict warning of GCC 12.
String TargetCommand(StringView arguments = {}) {
  return dux::Format(u"\"%s\" %s", {ProgramBeside(u"driver_target.exe"), arguments});
}

// On leaving scope, the TestProcess ends the target if it is still running, because Start makes it
// the owner.
struct Target {
  TestProcess process;
  HWND window;
};

Target StartTarget() {
  TestProcess process = TestProcess::Start(TargetCommand());
  // Waits for a top-level window of the target's class in that process, so no test acts before the
  // window exists.
  const HWND window = WaitForTopWindow({kTargetClass, {}, process.Id()});
  return {std::move(process), window};
}

// The status label is where the target shows its reaction to each change, so most checks read it.
String Status(HWND window) { return WindowText(FindChildById(window, kStatus)); }

// The pixels of a PNG of ours (8-bit RGB, filter 0), checking the signature and every chunk's CRC.
Image DecodePng(const std::string& png) {
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  auto u32 = [&](size_t at) {
    return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
           uint32_t(uint8_t(png[at + 2])) << 8 | uint8_t(png[at + 3]);
  };
  Image image;
  std::string packed;
  // Each chunk is 12 bytes of framing (length, type, CRC) around its data, and the loop stops once
  // fewer than 12 bytes remain. For example, the 13-byte IHDR moves `at` from 8 to 33.
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = u32(at);
    const std::string type = png.substr(at + 4, 4);
    const auto* crc_from = reinterpret_cast<const Bytef*>(png.data() + at + 4);
    // The CRC covers the type and the data and sits in the four bytes right after the data.
    EXPECT_EQ(u32(at + 8 + length), crc32(0, crc_from, 4 + length)) << type;
    if (type == "IHDR") {
      image.width = int(u32(at + 8));
      image.height = int(u32(at + 12));
      // These five bytes after width and height must equal the ones EncodePng writes, because only
      // that layout is decoded here.
      EXPECT_EQ(png.substr(at + 16, 5), std::string("\x08\x02\x00\x00\x00", 5));
    } else if (type == "IDAT") {
      // Data from every IDAT chunk is joined, since the zlib stream may be split over several
      // chunks.
      packed += png.substr(at + 8, length);
    }
    at += 12 + length;
  }
  // Each unpacked row is one filter byte plus three bytes per pixel. A 2-pixel-wide row is 7
  // bytes, so a 2 by 2 image unpacks to 14 bytes.
  const size_t row = size_t(image.width) * 3;
  std::string raw((row + 1) * image.height, '\0');
  uLongf raw_size = uLongf(raw.size());
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &raw_size, reinterpret_cast<const Bytef*>(packed.data()),
                       uLong(packed.size())),
            Z_OK);
  for (int y = 0; y < image.height; ++y) {
    // Only filter 0 is handled, so each row must start with it; the rest of the row is copied
    // unchanged.
    EXPECT_EQ(raw[y * (row + 1)], '\0');
    image.rgb.insert(image.rgb.end(), raw.begin() + y * (row + 1) + 1, raw.begin() + (y + 1) * (row + 1));
  }
  return image;
}

TEST(Driver, ReadsTypesChoosesAndAnswersLikeAUser) {
  Target target = StartTarget();
  EXPECT_EQ(WindowText(target.window), u"Driver Target");
  EXPECT_EQ(WindowClass(target.window), kTargetClass);
  EXPECT_EQ(WindowProcessId(target.window), target.process.Id());
  EXPECT_EQ(ChildWindows(target.window, u"button").size(), 3u);  // class names ignore case
  EXPECT_EQ(Status(target.window), u"Ready");

  // The program hears of each change as it would of a user's typing and choosing.
  SetEditText(FindChildById(target.window, kName), u"Ann");
  // SetEditText makes the target receive EN_CHANGE, which is why its label already echoes the new
  // text.
  EXPECT_EQ(Status(target.window), u"Name: Ann");
  const HWND colour = FindChildById(target.window, kColour);
  EXPECT_EQ(ComboItems(colour), (std::vector<String>{u"Red", u"Green", u"Blue"}));
  // The test expects item matching to ignore case: `blue` selects Blue.
  SelectComboItem(colour, u"blue");
  EXPECT_EQ(Status(target.window), u"Colour: Blue");

  ClickButton(target.window, u"Greet");  // the caption is "&Greet"
  // AnswerDialog returns the text the dialog asked, which is built from the name and colour set
  // above.
  EXPECT_EQ(AnswerDialog(DialogSpec(u"Greeting", target.process.Id()), u"&Yes"), u"Hello, Ann!\nDo you like Blue?");
  // IDYES is 6. The label changes only after MessageBoxW returns inside the target, so this waits
  // rather than reading once.
  WaitForText(FindChildById(target.window, kStatus), u"Answer: 6");

  SendClose(target.window);
  // Closing the window ends the target's loop with the last answer as its exit code.
  EXPECT_EQ(target.process.WaitForExitCode(), DWORD(IDYES));
}

TEST(Driver, AnswersMessageBoxesAndInHouseDialogsByCaptionOrId) {
  struct Case {
    const char16_t* button;  // the target's button that opens the dialog
    WindowSpec dialog;
    const char16_t* answer_caption;  // nullptr: answer by id
    int answer_id;
    const char16_t* status;
  };
  // #32770 is the class of a system message box; the others use the target's own dialog class.
  // IDNO is 7 and IDYES is 6.
  const Case cases[] = {
      {u"Greet", {u"#32770", u"Greeting"}, nullptr, IDNO, u"Answer: 7"},
      {u"Ask", {u"VornDriverQuestion", u"Question"}, u"accept", 0, u"Answer: 6"},
      {u"Ask", {u"VornDriverQuestion", u"Question"}, nullptr, IDNO, u"Answer: 7"},
  };
  Target target = StartTarget();
  for (const Case& c : cases) {
    SCOPED_TRACE(dux::ToUtf8(c.dialog.class_name));
    WindowSpec dialog = c.dialog;
    dialog.process_id = target.process.Id();
    // Index 1 is Green. Selecting it each round keeps the question the same, and the name edit
    // stays empty, hence "Hello, !".
    SelectComboItem(FindChildById(target.window, kColour), 1);
    ClickButton(target.window, c.button);
    const String text =
        c.answer_caption ? AnswerDialog(dialog, StringView(c.answer_caption)) : AnswerDialog(dialog, c.answer_id);
    EXPECT_EQ(text, u"Hello, !\nDo you like Green?");
    WaitForText(FindChildById(target.window, kStatus), c.status);
  }
}

TEST(Driver, RefusesWhatAUserCouldNotDo) {
  Target target = StartTarget();
  // The target creates Locked disabled.
  EXPECT_THROW(ClickButton(target.window, u"Locked"), EDriverError);  // disabled
  EXPECT_THROW(ClickButton(target.window, u"Missing"), EDriverError);
  EXPECT_THROW(SelectComboItem(FindChildById(target.window, kColour), u"Purple"), EDriverError);
  // Index 3 lies past the last of the three items, which run from 0 to 2.
  EXPECT_THROW(SelectComboItem(FindChildById(target.window, kColour), 3), EDriverError);

  // While the message box is open its owner is disabled, and so is everything in it.
  ClickButton(target.window, u"Greet");
  const HWND box = WaitForTopWindow(DialogSpec(u"Greeting", target.process.Id()));
  // While the box is open the target's main window is disabled, so its controls cannot be used.
  EXPECT_THROW(ClickButton(target.window, u"Ask"), EDriverError);
  EXPECT_THROW(SetEditText(FindChildById(target.window, kName), u"Bob"), EDriverError);
  EXPECT_THROW(AnswerDialog(DialogSpec(u"Greeting", target.process.Id()), u"Maybe"), EDriverError);
  EXPECT_TRUE(IsWindow(box));
  // The short timeout keeps this failing wait brief, and the expected exception is the timeout
  // kind.
  EXPECT_THROW(WaitForTopWindow({u"NoSuchClass", {}, target.process.Id()}, Timeout(200)), EDriverTimeout);
  // A zero timeout only polls, and the target is still running because its box is open.
  EXPECT_THROW(target.process.WaitForExitCode(Timeout(0)), EDriverTimeout);
}

// A test sees the windows of what it started, and nobody else's.
TEST(Driver, LooksOnlyAtTheWindowsOfTheProcessUnderTest) {
  Target one = StartTarget();
  Target other = StartTarget();
  // Both windows share one class, yet each search by process id returns only that process's
  // window.
  EXPECT_EQ(FindTopWindows({kTargetClass, {}, one.process.Id()}), std::vector<HWND>{one.window});
  EXPECT_EQ(FindTopWindows({kTargetClass, {}, other.process.Id()}), std::vector<HWND>{other.window});
  // A process id of 0 is refused unless the fourth field is true, and then the windows of both
  // targets are found.
  EXPECT_THROW(FindTopWindows({kTargetClass, {}, 0}), EDriverError);
  EXPECT_EQ(FindTopWindows({kTargetClass, {}, 0, true}).size(), 2u);
  // A process counts as its own descendant. A started target descends from this test program, not
  // the reverse, and two sibling targets are not descendants of each other.
  EXPECT_TRUE(IsSameOrDescendantProcess(GetCurrentProcessId(), GetCurrentProcessId()));
  EXPECT_TRUE(IsSameOrDescendantProcess(one.process.Id(), GetCurrentProcessId()));
  EXPECT_FALSE(IsSameOrDescendantProcess(GetCurrentProcessId(), one.process.Id()));
  EXPECT_FALSE(IsSameOrDescendantProcess(other.process.Id(), one.process.Id()));
}

TEST(Driver, FindsTheWindowOfAProgramThatRelaunchedItself) {
  // There is no window to wait for, because this copy only starts another one and ends with 0.
  Target first{TestProcess::Start(TargetCommand(u"--relaunch")), nullptr};
  EXPECT_EQ(first.process.WaitForExitCode(), 0u);
  // The copy's window counts as the first process's, although the first has ended.
  const HWND window = WaitForTopWindow({kTargetClass, u"Driver Target", first.process.Id()});
  // Open gives an unowned TestProcess, which does not end the copy on leaving scope; SendClose
  // below is what closes it.
  const TestProcess second = TestProcess::Open(WindowProcessId(window));
  EXPECT_NE(second.Id(), first.process.Id());
  SendClose(window);
  // No question was answered, so the copy's exit code is 0.
  EXPECT_EQ(second.WaitForExitCode(), 0u);
}

TEST(Driver, StartingAMissingProgramFails) {
  EXPECT_THROW(TestProcess::Start(ProgramBeside(u"no_such_program.exe")), EDriverError);
}

TEST(Driver, SavesAPictureOfTheWindowAsPng) {
  Target target = StartTarget();
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "vorn_driver_test.png";
  // On Windows, wstring holds UTF-16 wchar_t, which is reinterpreted here as char16_t.
  SaveWindowPng(target.window, String(reinterpret_cast<const char16_t*>(file.wstring().c_str())));
  std::ifstream in(file, std::ios::binary);
  const Image image = DecodePng(std::string(std::istreambuf_iterator<char>(in), {}));
  in.close();
  std::filesystem::remove(file);

  RECT rect;
  ASSERT_TRUE(GetWindowRect(target.window, &rect));
  // The picture must cover the whole window rectangle, frame and caption included.
  ASSERT_EQ(image.width, rect.right - rect.left);
  ASSERT_EQ(image.height, rect.bottom - rect.top);
  // The window itself, not a blank: the client area's empty right side has the dialog face colour.
  POINT empty = {300, 50};
  ASSERT_TRUE(ClientToScreen(target.window, &empty));
  // Pixels are stored row by row at three bytes each. A pixel 5 rows down and 2 across in a
  // 340-wide image starts at (5 * 340 + 2) * 3.
  const size_t at = (size_t(empty.y - rect.top) * image.width + size_t(empty.x - rect.left)) * 3;
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  EXPECT_EQ(image.rgb[at], GetRValue(face));
  EXPECT_EQ(image.rgb[at + 1], GetGValue(face));
  EXPECT_EQ(image.rgb[at + 2], GetBValue(face));
  std::set<uint32_t> colours;
  for (size_t i = 0; i < image.rgb.size(); i += 3) {
    // Packs each pixel into one 24-bit number, so equal colours collapse in the set.
    colours.insert(uint32_t(image.rgb[i]) << 16 | image.rgb[i + 1] << 8 | image.rgb[i + 2]);
  }
  EXPECT_GT(colours.size(), 2u);  // text and frames, not one flat colour
}

TEST(Driver, EncodesPixelsExactly) {
  // Four pixels of three bytes each, 12 in all, as a 2 by 2 image requires.
  const Image image{2, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 2, 3}};
  const Image back = DecodePng(EncodePng(image));
  EXPECT_EQ(back.width, 2);
  EXPECT_EQ(back.height, 2);
  EXPECT_EQ(back.rgb, image.rgb);
  // Three bytes cannot fill a 2 by 2 image that needs 12, and a default Image has width 0; both
  // are refused.
  EXPECT_THROW(EncodePng(Image{2, 2, {1, 2, 3}}), dux::EInvalidOperation);
  EXPECT_THROW(EncodePng(Image{}), dux::EInvalidOperation);
}

}  // namespace
}  // namespace setup::test
