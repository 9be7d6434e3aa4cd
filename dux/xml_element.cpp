/*
 * An element owns its children through unique_ptr. The destructor takes apart the subtree with a
 * work list instead of recursion. The lookups scan their vectors in document order and return the
 * first match under the caller's name comparison.
 */
#include "dux/xml_element.h"

namespace dux {

// Exact comparison, unit by unit; no case folding.
bool SameXmlName(StringView a, StringView b) { return a == b; }

TDUXXmlElement::~TDUXXmlElement() {
  // Each detached element is destroyed only after its own children were moved out, so no destructor
  // below this one recurses.
  std::vector<std::unique_ptr<TDUXXmlElement>> pending = std::move(children_);
  // Each element popped here has its children moved onto the list, so its own destructor finds
  // children_ empty.
  while (!pending.empty()) {
    std::unique_ptr<TDUXXmlElement> element = std::move(pending.back());
    pending.pop_back();
    for (std::unique_ptr<TDUXXmlElement>& child : element->children_) pending.push_back(std::move(child));
    element->children_.clear();
  }
}

const String* TDUXXmlElement::FindAttribute(StringView name, TDUXXmlNameMatch match) const {
  for (const TDUXXmlAttribute& attribute : attributes_) {
    if (match(attribute.Name, name)) return &attribute.Value;
  }
  return nullptr;
}

String TDUXXmlElement::AttributeValue(StringView name, TDUXXmlNameMatch match) const {
  const String* value = FindAttribute(name, match);
  return value ? *value : String();
}

TDUXXmlElement& TDUXXmlElement::AddChild(String name) {
  // The returned reference stays valid as more children are added, because a reallocation of the
  // vector moves only the pointers.
  children_.push_back(std::make_unique<TDUXXmlElement>(std::move(name)));
  return *children_.back();
}

const TDUXXmlElement* TDUXXmlElement::FindChild(StringView name, TDUXXmlNameMatch match) const {
  for (const std::unique_ptr<TDUXXmlElement>& child : children_) {
    if (match(child->Name(), name)) return child.get();
  }
  return nullptr;
}

}  // namespace dux
