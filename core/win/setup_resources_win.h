// Where the program's resources come from on Windows: the running module's SETUP and PRODUCT resources
// (RT_RCDATA), or for the uninstaller the product package in the ".dat" file beside it; the system
// folders; the wizard's pictures.
#pragma once

#include <windows.h>

#include <memory>

#include "core/setup_resources.h"
#include "dux/win/image.h"

namespace setup {

// The program's resources over the running module.
std::unique_ptr<TSetupResources> CreateSetupResources(ISetupSession& session);
// The same over another module: `moduleFileName` named "Uninstall.exe" (any case) takes its product
// package from the file beside it with the extension ".dat", read with all sharing allowed. Raises
// EResNotFound "Resource SETUP not found" for a missing resource and EFOpenError for a missing data file.
std::unique_ptr<TSetupResources> CreateSetupResources(ISetupSession& session, HMODULE module,
                                                      const String& moduleFileName, TSetupFolders folders);

// The common desktop (CSIDL 25), Program Files (38), the common Start menu programs (23) and the user's
// desktop, each with a trailing backslash; a folder the system cannot name becomes the temporary folder.
// Also the Windows folder, the user's profile and documents, empty when the system cannot name them.
TSetupFolders GetSystemFolders();

// A picture of either package as a new image; the "Cannot locate" error when neither holds it,
// EInvalidGraphic when it does not decode.
std::unique_ptr<dux::win::TDUXImage> GetImage(ISetupResources& resources, StringView name);

}  // namespace setup
