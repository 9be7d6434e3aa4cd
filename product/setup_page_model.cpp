/*
 * Builds what the destination-and-mode page shows from the session, and writes the page's inputs
 * back into the session. SetupPageView reads options, the destination's problem and the product
 * information. Refusal takes precedence, so a refused destination gets no warnings. The Apply
 * functions change the destination and options. ApplyDestPath reports whether the page must be
 * rebuilt, by comparing the refusal before and after the session's new judgement.
 */
#include "product/setup_page_model.h"

#include "core/setup_product_info.h"
#include "dux/case_map.h"
#include "dux/path.h"

namespace setup::vorn {

TSetupPageView SetupPageView(TSetup& setup) {
  TSetupProductInfo& product = setup.ProductInfo();
  const bool update = setup.HasOption(soUpdate);
  TSetupPageView view;
  view.UpdateVisible = product.CanUpdateInstalled();
  view.UpdateChecked = update;
  view.BackupVisible = update;
  view.BackupChecked = !setup.HasOption(soNoBackup);
  view.ModeEnabled = !update;
  view.Portable =
      (update ? product.IsInstalledPortable() : setup.HasOption(soPortable)) && !setup.IsDestPathInProgramFiles();
  view.Refusal = setup.DestPathProblem();
  view.NextEnabled = !setup.DestPath().empty() && view.Refusal.empty();
  // Returns early, so with a refusal the Warnings list stays empty.
  if (!view.Refusal.empty()) return view;
  if (update) view.Warnings.push_back(u"W1");
  const bool replaces =
      product.GetInstalledVersion() > 0 || (!setup.HasOption(soPortable) && product.FindsInstallationElsewhere());
  if (!update && replaces) view.Warnings.push_back(u"W3");
  // An existing folder keeps its rights: programs with administrator rights will start from it.
  if (setup.System().FolderOpenToNonAdministrators(setup.DestPath())) view.Warnings.push_back(u"W4");
  return view;
}

dux::String BrowsedDestination(dux::StringView folder, dux::StringView productName) {
  const dux::String withDelimiter = dux::IncludeTrailingDelimiter(folder);
  // The trailing delimiter is dropped to get the last name: "C:\Apps\VORN" gives "C:\Apps\VORN\",
  // and "C:\Apps" gives "C:\Apps\VORN".
  const dux::String last = dux::FileNamePart(dux::StringView(withDelimiter).substr(0, withDelimiter.size() - 1));
  if (dux::SameText(last, productName)) return withDelimiter;
  return withDelimiter + dux::String(productName);
}

bool ApplyDestPath(TSetup& setup, dux::StringView path) {
  const bool same = path == setup.DestPath();
  // Taken before SetDestPath, so the refusal before and after can be compared.
  const dux::String problem = setup.DestPathProblem();
  // The session only judges an equal path again: ".\VORN" may be stored as the full path now typed.
  setup.SetDestPath(path);
  // True for a new path, or for an equal path whose refusal changed when the session judged it
  // again.
  return !same || setup.DestPathProblem() != problem;
}

void ApplyUpdateOptions(TSetup& setup, bool update, bool backup) {
  setup.SetOption(soNoBackup, !backup);
  setup.SetOption(soUpdate, update);
}

void ApplyMode(TSetup& setup, bool portable) {
  TSetupProductInfo& product = setup.ProductInfo();
  if (portable) {
    if (setup.IsDestPathInProgramFiles()) setup.SetDestPath(product.GetDefaultPortablePath());
  } else {
    const dux::String portablePath = product.GetDefaultPortablePath();
    // The sizes are compared first; only the exact default portable folder goes back to the
    // default destination, so a path the user chose is kept.
    if (setup.DestPath().size() == portablePath.size() && dux::SameText(setup.DestPath(), portablePath))
      setup.SetDestPath(product.GetDefaultDestPath());
  }
  setup.SetOption(soPortable, portable);
}

bool IntegrationPageActive(const ISetupSession& session) {
  // False in portable mode and when updating; true only for an installed, fresh copy.
  return !session.HasOption(soPortable) && !session.HasOption(soUpdate);
}

}  // namespace setup::vorn
