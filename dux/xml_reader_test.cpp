/*
 * Tests the XML reader through its public API alone. Load feeds bytes to a document, and Dump
 * renders the resulting tree as a compact string. Table-driven cases compare that string and the
 * WellFormed flag. Further tests cover the second-root exception, encoding detection, deep
 * nesting, loading from a stream position, and exact versus SameText lookup.
 */
#include "dux/xml_reader.h"

#include <gtest/gtest.h>

#include "dux/case_map.h"
#include "dux/memory_stream.h"

namespace dux {
namespace {

// "name[a=1,b=2](text){child child}" for a small tree.
std::string Dump(const TDUXXmlElement& e) {
  // Recurses once per level of nesting, which suits the small trees here; the deep-nesting test
  // never calls it.
  std::string out = ToUtf8(e.Name());
  if (!e.Attributes().empty()) {
    out += '[';
    for (size_t i = 0; i < e.Attributes().size(); ++i) {
      // Names and values go in unescaped, so attributes a=1 and b=2 give "[a=1,b=2]".
      out += (i ? "," : "") + ToUtf8(e.Attributes()[i].Name) + "=" + ToUtf8(e.Attributes()[i].Value);
    }
    out += ']';
  }
  if (!e.Text().empty()) out += "(" + ToUtf8(e.Text()) + ")";
  if (e.ChildCount() > 0) {
    out += '{';
    for (size_t i = 0; i < e.ChildCount(); ++i) out += (i ? " " : "") + Dump(e.Child(i));
    out += '}';
  }
  return out;
}

// Yields "" when there is no root, which the cases use both for empty input and for a root
// rejected in its own start tag.
std::string Load(std::string_view bytes, bool* wellFormed = nullptr) {
  TDUXXmlDocument document;
  document.LoadFromBytes(bytes);
  if (wellFormed) *wellFormed = document.WellFormed();
  return document.Root() ? Dump(*document.Root()) : "";
}

TEST(XmlReader, BuildsTheTreeAndStopsAtTheFirstError) {
  // Each row gives the input, the expected Dump of whatever was built, and the expected flag. Rows
  // marked false show the tree as far as reading got: "<r><a>1</a><b x='1' y>" keeps r{a(1)},
  // because b and everything after its valueless attribute are dropped.
  struct Case {
    const char* xml;
    const char* tree;
    bool wellFormed;
  } cases[] = {
      {"<?xml version=\"1.0\"?>\n<!-- c --><r a=\"1\" b='2'><x>t</x><?pi x?><y/></r>\n", "r[a=1,b=2]{x(t) y}", true},
      {"<r>one<x/>two<!--c-->three</r>", "r(three){x}", true},
      {"<r>keep<x/>  \n </r>", "r(keep){x}", true},
      {"<r xml:space='preserve'> <x>\t</x></r>", "r[xml:space=preserve]( ){x(\t)}", true},
      {"<r><![CDATA[<a&b>]]>  </r>", "r(<a&b>)", true},
      {"<r a=\"&lt;&#65;&#x42;&quot;\">&amp;&apos;&gt;&#x1F600;</r>", "r[a=<AB\"](&'>\xF0\x9F\x98\x80)", true},
      {"<r a=\"x\ty\nz\"/>", "r[a=x y z]", true},
      {"<r>a\r\nb\rc</r>", "r(a\nb\nc)", true},
      {"<!DOCTYPE r [<!ENTITY e \"x>]\"> <!-- ] > --> ]>\n<r/>", "r", true},
      {"<r><a>1</a><b x='1' y>2</b><c/></r>", "r{a(1)}", false},
      {"<r><a></b></r>", "r{a}", false},
      {"<r><a>x&nbsp;y</a><b/></r>", "r{a}", false},
      {"<!DOCTYPE r [<!ENTITY e 'x'>]><r>&e;</r>", "r", false},
      {"<r><a>text", "r{a(text)}", false},
      {"", "", false},
      {"  just text ", "", false},
      {"<r/>junk", "r", false},
      {"<r a='1' a='2'/>", "", false},
      {"<r a='1'b='2'/>", "", false},
      {"<r>&#0;</r>", "r", false},
      {"<r>&#xD800;</r>", "r", false},
      {"<r>&#99999999999;</r>", "r", false},
      {"<r>&amp</r>", "r", false},
      {"<r a='<'/>", "", false},
      {"<r><!-- open</r>", "r", false},
      {"<r><x/><![CDATA[open</r>", "r{x}", false},
      {"<r><!DOCTYPE r></r>", "r", false},
      {"<r><!ELEMENT x></r>", "r", false},
  };
  for (const Case& c : cases) {
    // Starts from the opposite of the expectation, so the check cannot pass on the initial value
    // alone.
    bool wellFormed = !c.wellFormed;
    EXPECT_EQ(Load(c.xml, &wellFormed), c.tree) << c.xml;
    EXPECT_EQ(wellFormed, c.wellFormed) << c.xml;
  }
}

TEST(XmlReader, SecondRootRaisesAndKeepsTheFirst) {
  // Each input has a complete first root and then the start of a second one, after a comment, a
  // processing instruction, white space, or as an unfinished tag "<b".
  for (const char* xml : {"<a/><b/>", "<a><x/></a>\n<!-- c --><b", "<a/><?pi?> <b>"}) {
    TDUXXmlDocument document;
    try {
      document.LoadFromBytes(xml);
      ADD_FAILURE() << "no exception for " << xml;
    } catch (const EDUXXmlError& e) {
      EXPECT_EQ(e.Message(), u"Only one Root available");
      EXPECT_STREQ(e.ClassName(), "EDUXXmlError");
    }
    // After the throw, the document still holds the first root and reports itself not well-formed.
    ASSERT_NE(document.Root(), nullptr);
    EXPECT_EQ(document.Root()->Name(), u"a");
    EXPECT_FALSE(document.WellFormed());
  }
}

TEST(XmlReader, DecodesByByteOrderMarkOrDeclaration) {
  const std::string body = "<r a='\xC3\xA4'>\xD0\xAF</r>";  // a='ä', text 'Я'
  // This input has no byte-order mark, so the encoding must be recognised from the declaration
  // itself.
  const std::string declared16 = "<?xml version='1.0' encoding='UTF-16'?>" + body;
  struct Case {
    const char* name;
    std::string bytes;
    const char* tree;
  } cases[] = {
      {"utf-8 plain", body, "r[a=\xC3\xA4](\xD0\xAF)"},
      {"utf-8 bom", "\xEF\xBB\xBF" + body, "r[a=\xC3\xA4](\xD0\xAF)"},
      {"utf-8 declared", "<?xml version='1.0' encoding='utf-8'?>" + body, "r[a=\xC3\xA4](\xD0\xAF)"},
      {"utf-16le bom", "\xFF\xFE" + EncodeUtf16LE(FromUtf8(body)), "r[a=\xC3\xA4](\xD0\xAF)"},
      {"utf-16be bom", "\xFE\xFF" + EncodeUtf16BE(FromUtf8(body)), "r[a=\xC3\xA4](\xD0\xAF)"},
      {"utf-16le declared", EncodeUtf16LE(FromUtf8(declared16)), "r[a=\xC3\xA4](\xD0\xAF)"},
      {"utf-16be declared", EncodeUtf16BE(FromUtf8(declared16)), "r[a=\xC3\xA4](\xD0\xAF)"},
      {"latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?><r a='\xE4'/>", "r[a=\xC3\xA4]"},
      {"unknown", "<?xml version='1.0' encoding='koi8-r'?><r/>", ""},
  };
  // "unknown" expects "": the declared encoding is not one the reader knows, so no tree is built.
  for (const Case& c : cases) EXPECT_EQ(Load(c.bytes), c.tree) << c.name;
}

TEST(XmlReader, DeepNestingNeedsNoDeepStack) {
  // A reader that recursed per element would need a stack this deep.
  constexpr int kDepth = 200000;
  std::string xml;
  for (int i = 0; i < kDepth; ++i) xml += "<a>";
  for (int i = 0; i < kDepth; ++i) xml += "</a>";
  TDUXXmlDocument document;
  document.LoadFromBytes(xml);
  EXPECT_TRUE(document.WellFormed());
  // Half of the 1,400,000 characters is all 600,000 characters of opening tags plus 25,000 closing
  // tags, so 175,000 elements stay open.
  document.LoadFromBytes(xml.substr(0, xml.size() / 2));  // unclosed, replaces the first tree
  EXPECT_FALSE(document.WellFormed());
  ASSERT_NE(document.Root(), nullptr);
}

TEST(XmlReader, LoadsFromTheStreamPositionAndFindsByMatch) {
  TDUXMemoryStream stream("skip<r Name='1' name='2'><Item/><item/></r>");
  // Position 4 skips "skip", so reading starts at "<r".
  stream.SetPosition(4);
  TDUXXmlDocument document;
  document.LoadFromStream(stream);
  ASSERT_NE(document.Root(), nullptr);
  const TDUXXmlElement& root = *document.Root();
  // Matching is exact by default, so "name" finds only the second attribute, while SameText takes
  // the first in order, "Name".
  EXPECT_EQ(root.AttributeValue(u"name"), u"2");
  EXPECT_EQ(root.AttributeValue(u"NAME", SameText), u"1");
  EXPECT_EQ(root.AttributeValue(u"missing"), u"");
  EXPECT_EQ(root.FindChild(u"item"), &root.Child(1));
  EXPECT_EQ(root.FindChild(u"ITEM", SameText), &root.Child(0));
  EXPECT_EQ(root.FindChild(u"none"), nullptr);
}

}  // namespace
}  // namespace dux
