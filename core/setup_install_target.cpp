/*
 * Judges an install target from a script. InstallTargetProblem checks in this order: containment
 * in the destination, a trailing backslash, each path component with IsDeviceName, then the
 * length. It returns the first reason it finds.
 */
#include "core/setup_install_target.h"

#include <array>

#include "dux/case_map.h"

namespace setup {

using dux::String;
using dux::StringView;

bool IsDeviceName(StringView component) {
  // Cutting at the first dot drops every extension and any trailing dots: "COM1.log" and "CON."
  // both leave their device stem.
  StringView base = component.substr(0, component.find(u'.'));
  while (!base.empty() && base.back() == u' ') base.remove_suffix(1);
  static constexpr std::array<StringView, 6> kFixed = {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$"};
  for (StringView name : kFixed) {
    if (dux::SameText(base, name)) return true;
  }
  // Past the fixed names, only COM or LPT plus one digit can match: "LPT1" does, "COM0" and
  // "LPT10" do not.
  if (base.size() != 4) return false;
  const StringView stem = base.substr(0, 3);
  const bool numbered = dux::SameText(stem, u"COM") || dux::SameText(stem, u"LPT");
  // Windows also reserves the superscript digits 1 to 3 after COM and LPT.
  const char16_t digit = base[3];
  return numbered &&
         ((digit >= u'1' && digit <= u'9') || digit == u'\u00B9' || digit == u'\u00B2' || digit == u'\u00B3');
}

String InstallTargetProblem(StringView target, StringView dest) {
  if (dest.empty() || target.size() <= dest.size() || !dux::StartsText(target, dest)) {
    return u"it lies outside the installation folder \"" + String(dest) + u"\"";
  }
  const StringView rest = target.substr(dest.size());
  // rest is never empty here, because target is longer than dest, so back() is valid.
  if (rest.back() == u'\\') return u"it names a folder, not a file";
  for (size_t start = 0; start < rest.size();) {
    size_t end = rest.find(u'\\', start);
    if (end == StringView::npos) end = rest.size();
    // Example: dest "C:\\App\\" and target "C:\\App\\sub\\nul.txt" give "sub" and then "nul.txt",
    // and the latter is reported; the empty component of a doubled backslash is no device name.
    const StringView component = rest.substr(start, end - start);
    if (IsDeviceName(component)) return u"\"" + String(component) + u"\" is a device name of Windows";
    start = end + 1;
  }
  if (target.size() > kMaxTargetPath) {
    return u"its path is longer than " + dux::IntToStr(int32_t(kMaxTargetPath)) + u" characters";
  }
  return String();
}

}  // namespace setup
