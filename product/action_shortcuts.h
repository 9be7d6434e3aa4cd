// TSetupActionShortcuts: creates the desktop and Start-menu shortcuts that the install script's
// "Shortcuts" group lists, as far as the integration choices want them. A shortcut that cannot be made is
// skipped without an error; the others are still made.
#pragma once

#include <memory>

#include "core/setup_action.h"
#include "dux/string_list.h"
#include "dux/text.h"

namespace dux {
class TDUXIniFile;
}

namespace setup::vorn {

using dux::String;
using dux::StringView;

// The choices of the settings' "Integration" section about shortcuts; each defaults to true, or to false
// for a portable installation.
struct TShortcutChoices {
  bool Desktop = true;
  bool StartMenu = true;

  static TShortcutChoices Read(dux::TDUXIniFile& settings, bool portable);
};

class TSetupActionShortcuts : public TSetupAction {
 public:
  explicit TSetupActionShortcuts(ISetupSession& session);
  ~TSetupActionShortcuts() override;

  // Status "A2"; fills AllowedRoots, then creates each entry's shortcut with progress after each.
  void Execute() override;
  // "PageIntegration": "LB1", then "CB1" and "CB2" for the choices made.
  void BuildSummary(TSetupSummaryBuilder& builder) override;

  // "$DESKTOP" and then "$STARTMENU", each when chosen.
  static void FillAllowedRoots(dux::TDUXStringList& roots, const TShortcutChoices& choices);
  // The entry's name (upper-cased) holds one of the roots, and, since Windows 8 (whose Start screen lists
  // programs only), its target is a program.
  static bool IsWanted(StringView name, StringView target, const dux::TDUXStringList& roots, bool windows8OrLater);
  // The target's extension is ".exe" (any case): the text from a '.' that follows the last blank, '\', '/'
  // and ':'.
  static bool IsProgramTarget(StringView target);

 private:
  // The location macros whose shortcuts are wanted.
  std::unique_ptr<dux::TDUXStringList> AllowedRoots;
};

// The shell's links, used from the calling thread: on Windows COM is initialised there for the object's
// lifetime. Natively there are no links: nothing is read or written.
class TShellLinks {
 public:
  TShellLinks();
  ~TShellLinks();
  TShellLinks(const TShellLinks&) = delete;
  TShellLinks& operator=(const TShellLinks&) = delete;

  // The target path of an existing ".lnk" file; false when it cannot be read.
  bool ReadTarget(const String& link, String& target) const;
  // Writes a link to `target` (no arguments, folder, icon or description) at `link`, replacing any file.
  bool Save(const String& link, const String& target) const;

 private:
  bool uninitialize_ = false;
};

// Makes one shortcut: creates the link's folder, leaves a ".lnk" that already points at `target` (any case)
// alone, and otherwise writes it when `target` is an existing file. Failures skip it.
void CreateShortcut(const TShellLinks& links, const String& link, const String& target);

}  // namespace setup::vorn
