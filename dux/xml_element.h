// TDUXXmlElement: one element of a parsed XML document: name, attributes in document order, text and
// child elements in document order. Only elements are nodes; the reader keeps an element's last text piece.
#pragma once

#include <memory>
#include <vector>

#include "dux/text.h"

namespace dux {

struct TDUXXmlAttribute {
  String Name;
  String Value;
};

// How a lookup compares names; exact by default, callers pass SameText or their own folding.
using TDUXXmlNameMatch = bool (*)(StringView, StringView);
bool SameXmlName(StringView a, StringView b);

class TDUXXmlElement {
 public:
  explicit TDUXXmlElement(String name) : name_(std::move(name)) {}
  // Frees the subtree without recursion: a hostile document may nest elements very deeply.
  ~TDUXXmlElement();
  TDUXXmlElement(const TDUXXmlElement&) = delete;
  TDUXXmlElement& operator=(const TDUXXmlElement&) = delete;

  const String& Name() const { return name_; }
  const String& Text() const { return text_; }
  void SetText(String text) { text_ = std::move(text); }

  const std::vector<TDUXXmlAttribute>& Attributes() const { return attributes_; }
  void AddAttribute(String name, String value) { attributes_.push_back({std::move(name), std::move(value)}); }
  // The value of the first attribute whose name matches; nullptr when there is none.
  const String* FindAttribute(StringView name, TDUXXmlNameMatch match = SameXmlName) const;
  // The attribute's value, or the empty string when it is missing.
  String AttributeValue(StringView name, TDUXXmlNameMatch match = SameXmlName) const;

  size_t ChildCount() const { return children_.size(); }
  const TDUXXmlElement& Child(size_t index) const { return *children_.at(index); }
  TDUXXmlElement& AddChild(String name);
  // The first child whose name matches; nullptr when there is none.
  const TDUXXmlElement* FindChild(StringView name, TDUXXmlNameMatch match = SameXmlName) const;

 private:
  String name_;
  String text_;
  std::vector<TDUXXmlAttribute> attributes_;
  std::vector<std::unique_ptr<TDUXXmlElement>> children_;
};

}  // namespace dux
