/*
 * Builds a text picture of a window for a screen-reader check. DescribeAccessibility walks the
 * window and each visible window from ChildWindows, and Describe asks each one's accessibility
 * object for its role and name. RoleText turns the role number into the system's words. COM is
 * started on the calling thread for the walk and stopped afterwards only if that start succeeded.
 */
#include "tests/win/accessibility_driver.h"

#include <oleacc.h>

#include <cwchar>

#include "dux/win/os_error.h"
#include "tests/win/window_driver.h"

namespace setup::test {
namespace {

// The COM pointer of one call, released at the end of its scope.
template <typename T>
struct ComPtr {
  T* p = nullptr;
  ~ComPtr() {
    if (p) p->Release();
  }
};

dux::String RoleText(long role) {
  wchar_t text[128] = {};
  // GetRoleTextW returns how many characters it wrote, and that count sets the string's length.
  const UINT n = GetRoleTextW(DWORD(role), text, 128);
  return dux::win::FromW(text, n);
}

dux::String Describe(HWND control) {
  ComPtr<IAccessible> object;
  // __uuidof, not IID_IAccessible: libuuid's definition is not one that Wine's oleacc answers to.
  const HRESULT got = AccessibleObjectFromWindow(control, DWORD(OBJID_CLIENT), __uuidof(IAccessible),
                                                 reinterpret_cast<void**>(&object.p));
  if (FAILED(got) || !object.p) {
    wchar_t code[16];
    // The failing HRESULT is shown as eight hexadecimal digits, so a failed control still gets a
    // line of its own.
    swprintf(code, 16, L"%08lX", static_cast<unsigned long>(got));
    return u"(no accessible object: " + dux::win::FromW(code) + u")";
  }
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  VARIANT role;
  VariantInit(&role);
  dux::String roleText = u"?";
  if (SUCCEEDED(object.p->get_accRole(self, &role)) && role.vt == VT_I4) roleText = RoleText(role.lVal);
  VariantClear(&role);
  BSTR name = nullptr;
  dux::String nameText;
  if (SUCCEEDED(object.p->get_accName(self, &name)) && name) {
    nameText = dux::win::FromW(name, SysStringLen(name));
    SysFreeString(name);
  }
  return roleText + u" \"" + nameText + u"\"";
}

}  // namespace

dux::String DescribeAccessibility(HWND window) {
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  dux::String out = Describe(window);
  for (HWND w : ChildWindows(window)) {
    if (!IsWindowVisible(w)) continue;
    dux::String indent = u"\r\n";
    // Adds two spaces for every ancestor between the control and the window, on top of the base
    // two, so a direct child gets only the base two.
    for (HWND p = GetParent(w); p && p != window; p = GetParent(p)) indent += u"  ";
    out += indent + u"  " + Describe(w);
  }
  // Uninitialises only when this call's initialisation succeeded, which keeps COM's start and stop
  // counts for the thread in balance.
  if (SUCCEEDED(com)) CoUninitialize();
  return out;
}

}  // namespace setup::test
