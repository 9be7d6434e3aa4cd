/*
 * Windows shell links through COM: each read or save creates its own ShellLink object and reaches
 * the file through that object's IPersistFile interface.
 */
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <windows.h>

#include <vector>

#include "dux/win/handle.h"
#include "dux/win/os_error.h"
#include "product/action_shortcuts.h"

namespace setup::vorn {
namespace {

using dux::win::ComPtr;
using dux::win::FromW;
using dux::win::W;

ComPtr<IShellLinkW> NewShellLink() {
  ComPtr<IShellLinkW> link;
  // A failed creation yields an empty pointer, which the callers test before use.
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.put_void())))
    return {};
  return link;
}

ComPtr<IPersistFile> FileOf(const ComPtr<IShellLinkW>& link) {
  ComPtr<IPersistFile> file;
  if (FAILED(link->QueryInterface(IID_IPersistFile, file.put_void()))) return {};
  return file;
}

}  // namespace

// The worker thread has no apartment of its own; a thread that already has one keeps it.
TShellLinks::TShellLinks() {
  const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // S_OK and S_FALSE both succeed and each must be balanced by CoUninitialize; a thread already in
  // another apartment model fails here and is left alone.
  uninitialize_ = SUCCEEDED(result);
}

TShellLinks::~TShellLinks() {
  if (uninitialize_) CoUninitialize();
}

bool TShellLinks::ReadTarget(const String& link, String& target) const {
  ComPtr<IShellLinkW> shellLink = NewShellLink();
  if (!shellLink) return false;
  ComPtr<IPersistFile> file = FileOf(shellLink);
  // Long paths are read too; a network path takes the UNC form of the prefix.
  String longPath = link;
  // For example "C:\A\x.lnk" becomes "\\?\C:\A\x.lnk" and "\\srv\s\x.lnk" becomes
  // "\\?\UNC\srv\s\x.lnk"; a path that already has the prefix is kept.
  if (link.rfind(u"\\\\?\\", 0) != 0)
    longPath = link.rfind(u"\\\\", 0) == 0 ? u"\\\\?\\UNC\\" + link.substr(2) : u"\\\\?\\" + link;
  if (!file || FAILED(file->Load(W(longPath), STGM_READ))) return false;
  std::vector<wchar_t> buffer(65535);
  // GetPath returns S_FALSE when the link has no path, which counts as failure here.
  if (shellLink->GetPath(buffer.data(), int(buffer.size()), nullptr, 0) != S_OK) return false;
  target = FromW(buffer.data());
  return true;
}

bool TShellLinks::Save(const String& link, const String& target) const {
  ComPtr<IShellLinkW> shellLink = NewShellLink();
  if (!shellLink || FAILED(shellLink->SetPath(W(target)))) return false;
  ComPtr<IPersistFile> file = FileOf(shellLink);
  return file && SUCCEEDED(file->Save(W(link), TRUE));
}

}  // namespace setup::vorn
