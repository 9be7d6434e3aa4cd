/*
 * Builds the uninstaller's bytes from the setup program's: it takes the signature record if there
 * is one, removes the package and the record, saves, then applies the record to the saved bytes.
 */
#include "core/setup_uninstaller_image.h"

#include "dux/pe_resources.h"

namespace setup {

std::string UninstallerImage(std::string_view setup) {
  dux::TPeResources resources(setup, true);
  std::string_view found;
  std::string record;
  if (resources.Find(dux::kRtRcData, kUninstallerSignatureResource, 0, found)) record = found;
  // This is checked before anything is removed, so a signed program without a record never yields
  // an unsigned uninstaller.
  if (record.empty() && dux::IsSignedImage(setup))
    throw dux::EPeImageError(u"The program is signed, but carries no signature for the uninstaller");
  resources.Remove(dux::kRtRcData, kProductResource);
  resources.Remove(dux::kRtRcData, kUninstallerSignatureResource);
  std::string image = resources.Save();
  if (!record.empty() && !dux::ApplySignatureRecord(image, record))
    throw dux::EPeImageError(u"The uninstaller's signature does not fit the program");
  return image;
}

}  // namespace setup
