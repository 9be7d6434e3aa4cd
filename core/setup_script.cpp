/*
 * Reads the setup XML into a TSetupScript: the license group under setup, and under product the
 * Components, Actions, Settings and Shortcuts children. Groups own their TSetupScriptFile items in
 * document order, and Find returns the first that has no language family or a matching one.
 * Settings are kept as "name=value" lines that GetSetting searches in order.
 */
#include "core/setup_script.h"

#include "core/setup_process.h"
#include "dux/case_map.h"
#include "dux/path.h"
#include "dux/xml_reader.h"

namespace setup {
namespace {

// Only A to Z fold; every other character compares as it is.
char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

// The fixed element names (setup, license, product) and attribute names fold only a to z.
bool SameAscii(StringView a, StringView b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

}  // namespace

// An empty Value falls back to the file-name part of Name.
String TSetupScriptFile::GetValue() const {
  if (!Value.empty()) return Value;
  return dux::FileNamePart(Name);
}

void TSetupScriptGroup::Load(const dux::TDUXXmlElement& element) {
  for (size_t i = 0; i < element.ChildCount(); ++i) LoadItem(element.Child(i));
  // An element with text and no children becomes a single item named by that text.
  if (element.ChildCount() == 0 && !element.Text().empty()) Add().Name = element.Text();
}

void TSetupScriptGroup::LoadItem(const dux::TDUXXmlElement& child) {
  // Children other than File are ignored; element names compare with SameText, attribute names
  // with SameAscii.
  if (!dux::SameText(child.Name(), u"File")) return;
  TSetupScriptFile& item = Add();
  item.Name = child.AttributeValue(u"name", SameAscii);
  item.Value = child.Text();
  item.LangFamily = child.AttributeValue(u"lang-family", SameAscii);
}

TSetupScriptFile& TSetupScriptGroup::Add() {
  // Items are held by unique_ptr, so the reference Add returns stays valid as later items grow the
  // vector.
  items_.push_back(std::make_unique<TSetupScriptFile>());
  return *items_.back();
}

bool TSetupScriptGroup::Find(StringView family, const TSetupScriptFile*& item) const {
  for (const std::unique_ptr<TSetupScriptFile>& candidate : items_) {
    // The first fit in order wins, so an item with no family placed earlier is chosen over a
    // matching one placed later.
    if (candidate->LangFamily.empty() || dux::SameText(candidate->LangFamily, family)) {
      item = candidate.get();
      return true;
    }
  }
  item = nullptr;
  return false;
}

void TSetupScript::LoadFromStream(dux::TDUXStream& stream) { LoadFromBytes(stream.ReadToEnd()); }

void TSetupScript::LoadFromBytes(std::string_view bytes) {
  dux::TDUXXmlDocument document;
  document.LoadFromBytes(bytes);
  // A document without a root leaves the script as it was.
  if (document.Root()) Load(*document.Root());
}

void TSetupScript::Load(const dux::TDUXXmlElement& root) {
  if (const dux::TDUXXmlElement* setupElement = root.FindChild(u"setup", SameAscii)) {
    if (const dux::TDUXXmlElement* license = setupElement->FindChild(u"license", SameAscii)) License.Load(*license);
  }
  const dux::TDUXXmlElement* product = root.FindChild(u"product", SameAscii);
  if (!product) return;
  for (size_t i = 0; i < product->ChildCount(); ++i) {
    const dux::TDUXXmlElement& child = product->Child(i);
    if (dux::SameText(child.Name(), u"Components")) {
      Components.Load(child);
    } else if (dux::SameText(child.Name(), u"Actions")) {
      Actions.Load(child);
    } else if (dux::SameText(child.Name(), u"Settings")) {
      LoadSettings(child);
    } else if (dux::SameText(child.Name(), u"Shortcuts")) {
      Shortcuts.Load(child);
    }
  }
}

void TSetupScript::LoadSettings(const dux::TDUXXmlElement& element) {
  // Appends to existing settings; every child becomes one line, whatever its element name.
  Settings.reserve(Settings.size() + element.ChildCount());
  for (size_t i = 0; i < element.ChildCount(); ++i) {
    const dux::TDUXXmlElement& child = element.Child(i);
    Settings.push_back(child.AttributeValue(u"name", SameAscii) + u"=" + child.AttributeValue(u"value", SameAscii));
  }
}

String TSetupScript::GetSetting(StringView name) const {
  for (const String& line : Settings) {
    const size_t separator = line.find(u'=');
    // The name is only the text before the first '=', so a value may itself contain '='.
    if (separator != String::npos && dux::SameText(StringView(line).substr(0, separator), name)) {
      return line.substr(separator + 1);
    }
  }
  // An unknown name gives empty, the same as a setting with an empty value.
  return String();
}

}  // namespace setup
