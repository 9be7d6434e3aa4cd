// The install script (Install.xml): a plain in-memory model of its settings, its file groups
// (components, actions, shortcuts, licences) and nothing else. Nothing writes the script.
//
//   <any-root>
//     <setup><license> File* | text </license></setup>
//     <product>  Components | Actions | Settings | Shortcuts, in any order and number  </product>
//   </any-root>
//
// A group holds File elements (name, text and lang-family become Name, Value and LangFamily); a group
// without child elements but with text is one entry named by that text. Settings children contribute
// "name=value" lines. Group and File names ignore case like every other name; setup, license, product
// and attribute names fold only the ASCII letters.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "dux/stream.h"
#include "dux/text.h"
#include "dux/xml_element.h"

namespace setup {

using dux::String;
using dux::StringView;

class TSetupScriptFile {
 public:
  String Name;
  String Value;
  String LangFamily;

  // Value, or when it is empty the file-name part of Name (after the last ':', '\' or '/').
  String GetValue() const;
};

class TSetupScriptGroup {
 public:
  TSetupScriptGroup() = default;
  virtual ~TSetupScriptGroup() = default;
  TSetupScriptGroup(const TSetupScriptGroup&) = delete;
  TSetupScriptGroup& operator=(const TSetupScriptGroup&) = delete;

  // Appends the entries of a group element (see the file comment).
  virtual void Load(const dux::TDUXXmlElement& element);
  // Adds an entry when the child is a File element.
  virtual void LoadItem(const dux::TDUXXmlElement& child);

  TSetupScriptFile& Add();
  size_t Count() const { return items_.size(); }
  const TSetupScriptFile& Items(size_t index) const { return *items_.at(index); }

  // The first entry whose LangFamily is empty or equals family ignoring case; false when none.
  bool Find(StringView family, const TSetupScriptFile*& item) const;

 private:
  std::vector<std::unique_ptr<TSetupScriptFile>> items_;
};

class TSetupScript {
 public:
  TSetupScript() = default;
  virtual ~TSetupScript() = default;
  TSetupScript(const TSetupScript&) = delete;
  TSetupScript& operator=(const TSetupScript&) = delete;

  TSetupScriptGroup Actions;
  TSetupScriptGroup Components;
  TSetupScriptGroup License;
  std::vector<String> Settings;  // "name=value" lines in document order
  TSetupScriptGroup Shortcuts;

  // Parses the rest of the stream and loads the model from its root element. Malformed XML loads what
  // was read before the fault; a second top-level element raises dux::EDUXXmlError.
  void LoadFromStream(dux::TDUXStream& stream);
  void LoadFromBytes(std::string_view bytes);
  // Loads the model from the document's root element; the root's own name is not examined.
  void Load(const dux::TDUXXmlElement& root);

  // The value of the first setting whose name equals name ignoring case; empty when there is none.
  String GetSetting(StringView name) const;

 private:
  void LoadSettings(const dux::TDUXXmlElement& element);
};

}  // namespace setup
