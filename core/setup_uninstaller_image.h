// The uninstaller that the installer writes: Setup.exe itself without its product package (the uninstaller
// reads Uninstall.dat instead). A signed release carries the uninstaller's own signature as a small record
// (dux::MakeSignatureRecord), made by the release tool over exactly these bytes, so the uninstaller stays
// small and signed.
#pragma once

#include <string>
#include <string_view>

namespace setup {

// The RT_RCDATA resources involved: the product package, and the uninstaller's signature record (language
// neutral).
inline constexpr char16_t kProductResource[] = u"PRODUCT";
inline constexpr char16_t kUninstallerSignatureResource[] = u"UNINSTALLSIG";

// Setup.exe's bytes without the product package and the signature record, signed with the record when
// there is one. Raises dux::EPeImageError for a program whose resources cannot be rewritten, and for a
// signed one without a record that fits these bytes (the signature would be lost): the caller then copies
// the program whole.
std::string UninstallerImage(std::string_view setup);

}  // namespace setup
