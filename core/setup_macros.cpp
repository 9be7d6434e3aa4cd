#include "core/setup_macros.h"

#include <functional>

namespace setup {
namespace {

// Replaces every occurrence left to right; the inserted value is not searched again by this step.
// The value is fetched only when the token occurs.
void ReplaceAll(String& text, StringView token, const std::function<String()>& value) {
  size_t pos = text.find(token);
  if (pos == String::npos) return;
  const String replacement = value();
  String result;
  size_t start = 0;
  for (; pos != String::npos; pos = text.find(token, start)) {
    result.append(text, start, pos - start).append(replacement);
    start = pos + token.size();
  }
  result.append(text, start, String::npos);
  text = std::move(result);
}

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool StartsWith(StringView text, StringView prefix) { return text.substr(0, prefix.size()) == prefix; }

bool IsRemovedChar(char16_t c) {
  return c < 32 || c == u'\\' || c == u'"' || c == u'<' || c == u'>' || c == u'*' || c == u':' || c == u'?' ||
         c == u'|' || c == u'/';
}

void TrimTrailingBlanksAndDots(String& s) {
  while (!s.empty() && (s.back() == u' ' || s.back() == u'.')) s.pop_back();
}

String CleanComponent(StringView component) {
  String s;
  s.reserve(component.size());
  for (char16_t c : component) {
    if (c == u'"') c = u'\'';
    if (!IsRemovedChar(c)) s.push_back(c);
  }
  size_t lead = 0;
  while (lead < s.size() && s[lead] == u' ') ++lead;
  s.erase(0, lead);
  TrimTrailingBlanksAndDots(s);
  if (s.size() > kMaxPathComponent) {
    size_t cut = kMaxPathComponent;
    // Never keep half of a surrogate pair.
    if (s[cut - 1] >= 0xD800 && s[cut - 1] <= 0xDBFF) --cut;
    s.resize(cut);
    // The cut may expose a blank or dot that Windows would silently drop from the name.
    TrimTrailingBlanksAndDots(s);
  }
  return s;
}

// The root of a path (empty when it has none) and the text after it.
struct RootSplit {
  String root;
  StringView rest;
};

RootSplit SplitRoot(StringView path) {
  if (StartsWith(path, u"\\\\?\\")) {
    path.remove_prefix(4);
    // The long form of a network path, \\?\UNC\server\share.
    if (path.size() >= 4 && (path[0] == u'U' || path[0] == u'u') && (path[1] == u'N' || path[1] == u'n') &&
        (path[2] == u'C' || path[2] == u'c') && path[3] == u'\\') {
      path.remove_prefix(4);
      const size_t end = path.find(u'\\');
      const size_t rootEnd = end == StringView::npos ? path.size() : end;
      return {u"\\\\" + String(path.substr(0, rootEnd)), path.substr(rootEnd)};
    }
  }
  if (path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == u':') return {String(path.substr(0, 2)), path.substr(2)};
  if (StartsWith(path, u"\\\\")) {
    const size_t end = path.find(u'\\', 2);
    const size_t rootEnd = end == StringView::npos ? path.size() : end;
    return {String(path.substr(0, rootEnd)), path.substr(rootEnd)};
  }
  return {String(), path};
}

// The macros, without the line-break rule of texts.
String ReplaceMacros(StringView text, const ISetupMacroSource& source) {
  String s(text);
  ReplaceAll(s, u"$DEST", [&] { return source.GetDestPath(); });
  ReplaceAll(s, u"$TEMP", [&] { return source.GetTempFolder(); });
  ReplaceAll(s, u"$LINK", [&] { return source.GetHomePage(); });
  ReplaceAll(s, u"$NAME", [&] { return source.GetProductName(); });
  ReplaceAll(s, u"$VERSION", [&] { return source.GetFullVersion(); });
  ReplaceAll(s, u"$DESKTOP", [&] { return source.GetDesktopFolder(); });
  ReplaceAll(s, u"$STARTMENU", [&] { return source.GetProgramsFolder(); });
  ReplaceAll(s, u"$PROGRAMS", [&] { return source.GetProgramFilesFolder(); });
  return s;
}

}  // namespace

String ExpandMacros(StringView text, const ISetupMacroSource& source) {
  String s(text);
  ReplaceAll(s, u"\\n", [] { return String(u"\r\n"); });
  return ReplaceMacros(s, source);
}

// A path holds no line breaks: "\n" in "$DEST\nl\" is a separator and the folder "nl".
String ExpandPath(StringView text, const ISetupMacroSource& source) {
  return MakeValidPath(ReplaceMacros(text, source));
}

String MakeValidPath(StringView path) {
  const RootSplit split = SplitRoot(path);
  String joined;
  for (size_t start = 0; start <= split.rest.size();) {
    size_t end = split.rest.find(u'\\', start);
    if (end == StringView::npos) end = split.rest.size();
    // A component that cleans to nothing ("..", ".", blanks) is dropped like an empty one.
    const String component = CleanComponent(split.rest.substr(start, end - start));
    if (!component.empty()) {
      if (!joined.empty()) joined.push_back(u'\\');
      joined += component;
    }
    start = end + 1;
  }
  if (!joined.empty() && !path.empty() && path.back() == u'\\') joined.push_back(u'\\');
  if (split.root.empty()) return joined;
  return split.root + u"\\" + joined;
}

}  // namespace setup
