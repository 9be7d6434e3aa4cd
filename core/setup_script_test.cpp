/*
 * Tests the install-script model by loading XML from bytes or from a stream and comparing a
 * one-line text dump of its groups and settings with expected strings. The table test covers how
 * groups, files and settings are read, case-insensitive element and attribute names, ignored
 * elements, and malformed or empty input. Separate tests cover the error on a second root element,
 * setting lookup by name, Find's choice by language family, and GetValue's fallback to the
 * file-name part of Name.
 */
#include "core/setup_script.h"

#include <gtest/gtest.h>

#include "dux/memory_stream.h"
#include "dux/xml_reader.h"

namespace setup {
namespace {

// Each entry dumps as Name|Value|LangFamily, so empty fields show as adjacent bars: a File with
// name 'a.rtf' and lang-family 'DE' dumps as "a.rtf||DE". Entries are joined by single spaces,
// with no leading space.
std::string Dump(const TSetupScriptGroup& group) {
  std::string out;
  for (size_t i = 0; i < group.Count(); ++i) {
    const TSetupScriptFile& item = group.Items(i);
    out += (i ? " " : "") + dux::ToUtf8(item.Name) + "|" + dux::ToUtf8(item.Value) + "|" + dux::ToUtf8(item.LangFamily);
  }
  return out;
}

// "C[...] A[...] K[...] L[...] S[...]": components, actions, shortcuts, licence, settings.
std::string Dump(const TSetupScript& script) {
  std::string settings;
  // Setting lines are joined by single spaces. A setting with no value dumps as "N=" and one with
  // no name dumps as "=v", as the fourth table case expects.
  for (const String& line : script.Settings) settings += (settings.empty() ? "" : " ") + dux::ToUtf8(line);
  return "C[" + Dump(script.Components) + "] A[" + Dump(script.Actions) + "] K[" + Dump(script.Shortcuts) + "] L[" +
         Dump(script.License) + "] S[" + settings + "]";
}

// Each call loads into a fresh script, so no case can see entries left over from an earlier one.
std::string Load(std::string_view xml) {
  TSetupScript script;
  script.LoadFromBytes(xml);
  return Dump(script);
}

// In the malformed case the settings and the complete File 'a' survive, but the broken File 'b'
// and everything after it are lost. Text that is not XML, or empty text, leaves every part of the
// model empty.
TEST(SetupScript, LoadsGroupsAndSettings) {
  struct Case {
    const char* xml;
    const char* model;
  } cases[] = {
      {"<Install><setup><license>EULA.rtf</license></setup></Install>", "C[] A[] K[] L[EULA.rtf||] S[]"},
      {"<x><setup><license><File name='a.rtf' lang-family='DE'/><File name='b.rtf'>t</File></license></setup></x>",
       "C[] A[] K[] L[a.rtf||DE b.rtf|t|] S[]"},
      {"<x><PRODUCT><SETTINGS><Item NAME='A' VALUE='1'/></SETTINGS><COMPONENTS><FILE NAME='f'/></COMPONENTS>"
       "</PRODUCT></x>",
       "C[f||] A[] K[] L[] S[A=1]"},
      {"<x><product><Components><File name='1'/></Components><Actions><File name='run'>F1</File></Actions>"
       "<Components><File name='2'/></Components><Settings><a name='N'/><b value='v'/></Settings>"
       "<Shortcuts><File name='lnk'>t</File></Shortcuts></product></x>",
       "C[1|| 2||] A[run|F1|] K[lnk|t|] L[] S[N= =v]"},
      // A group with children ignores its own text and every child that is not File.
      {"<x><product><Components>text<Folder name='d'/><File name='f'/></Components></product></x>",
       "C[f||] A[] K[] L[] S[]"},
      {"<x><product><Components> \n </Components><Actions/></product></x>", "C[] A[] K[] L[] S[]"},
      // Only the first product counts; a license outside setup is not the licence.
      {"<x><license>L.rtf</license><product/><product><Actions>a</Actions></product></x>", "C[] A[] K[] L[] S[]"},
      {"<x><product><Other><File name='f'/></Other></product></x>", "C[] A[] K[] L[] S[]"},
      // Malformed XML keeps what was read before the fault.
      {"<x><product><Settings><s name='Name' value='VORN'/></Settings><Components><File name='a'/>"
       "<File name='b' </Components></product></x>",
       "C[a||] A[] K[] L[] S[Name=VORN]"},
      {"", "C[] A[] K[] L[] S[]"},
      {"not xml at all", "C[] A[] K[] L[] S[]"},
  };
  // The source XML is streamed with each failure so the failing row can be told apart from the
  // others.
  for (const Case& c : cases) EXPECT_EQ(Load(c.xml), c.model) << c.xml;
}

TEST(SetupScript, SecondRootRaises) {
  TSetupScript script;
  dux::TDUXMemoryStream stream("<x><product><Components><File name='a'/></Components></product></x><y/>");
  EXPECT_THROW(
      {
        try {
          script.LoadFromStream(stream);
        } catch (const dux::EDUXXmlError& e) {
          // The inner catch checks the message and then rethrows, so EXPECT_THROW still sees the
          // exception type.
          EXPECT_EQ(e.Message(), u"Only one Root available");
          throw;
        }
      },
      dux::EDUXXmlError);
  // The model stays empty even though the first root held a component, because loading starts only
  // after the whole stream has parsed without error.
  EXPECT_EQ(Dump(script), "C[] A[] K[] L[] S[]");
}

// The lookup returns the first name that matches ignoring case, so 'Version' wins over the later
// 'VERSION'. A value that holds '=' comes back whole ('a=b'). A setting with no value returns the
// same empty text as a missing one.
TEST(SetupScript, GetSettingTakesTheFirstMatchIgnoringCase) {
  TSetupScript script;
  script.LoadFromBytes(
      "<x><product><Settings><s name='Version' value='1.2'/><s name='Empty'/><s name='VERSION' value='9'/>"
      "<s name='Url' value='a=b'/></Settings></product></x>");
  EXPECT_EQ(script.GetSetting(u"version"), u"1.2");
  EXPECT_EQ(script.GetSetting(u"Empty"), u"");
  EXPECT_EQ(script.GetSetting(u"Missing"), u"");
  EXPECT_EQ(script.GetSetting(u"url"), u"a=b");
}

// Families are compared as whole names, not as prefixes, so 'D' does not find 'DE'. An entry with
// no family matches any family, which is why bare licence text ('EULA.rtf') is found for 'FR'.
TEST(SetupScript, FindPrefersTheFirstEntryOfTheFamilyOrOfEveryFamily) {
  struct Case {
    const char* license;
    const char16_t* family;
    const char16_t* found;  // nullptr: nothing found
  } cases[] = {
      {"<File name='a.rtf' lang-family='DE'/><File name='b.rtf'/>", u"DE", u"a.rtf"},
      {"<File name='a.rtf' lang-family='DE'/><File name='b.rtf'/>", u"de", u"a.rtf"},
      {"<File name='a.rtf' lang-family='DE'/><File name='b.rtf'/>", u"RU", u"b.rtf"},
      {"<File name='b.rtf'/><File name='a.rtf' lang-family='DE'/>", u"DE", u"b.rtf"},
      {"<File name='a.rtf' lang-family='DE'/>", u"EN", nullptr},
      {"<File name='a.rtf' lang-family='DE'/>", u"D", nullptr},
      {"EULA.rtf", u"FR", u"EULA.rtf"},
      {"", u"EN", nullptr},
  };
  for (const Case& c : cases) {
    TSetupScript script;
    script.LoadFromBytes(std::string("<x><setup><license>") + c.license + "</license></setup></x>");
    // item starts out pointing at a non-null local entry, so the test proves that Find overwrites
    // it: with the found entry, or with null when it returns false.
    const TSetupScriptFile stale;
    const TSetupScriptFile* item = &stale;
    EXPECT_EQ(script.License.Find(c.family, item), c.found != nullptr) << c.license;
    if (c.found) {
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->Name, c.found) << c.license;
    } else {
      EXPECT_EQ(item, nullptr);
    }
  }
}

// A non-empty Value is returned unchanged. Otherwise the text after the last ':', '\' or '/' in
// Name is returned, so 'C:x.dll' gives 'x.dll' and 'dir\' gives an empty string.
TEST(SetupScript, GetValueFallsBackToTheFileNamePart) {
  struct Case {
    const char16_t* name;
    const char16_t* value;
    const char16_t* result;
  } cases[] = {
      {u"$DEST\\x.dll", u"", u"x.dll"}, {u"$DEST\\x.dll", u"lib\\x.dll", u"lib\\x.dll"},
      {u"C:x.dll", u"", u"x.dll"},      {u"a/b\\c/d.txt", u"", u"d.txt"},
      {u"plain", u"", u"plain"},        {u"dir\\", u"", u""},
  };
  for (const Case& c : cases) {
    TSetupScriptFile file;
    file.Name = c.name, file.Value = c.value;
    EXPECT_EQ(file.GetValue(), c.result) << dux::ToUtf8(c.name);
  }
}

}  // namespace
}  // namespace setup
