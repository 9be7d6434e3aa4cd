/*
 * Decides which shortcut entries of the script the integration choices and the Windows version
 * want, and creates those through TShellLinks, telling the session's changes of each write. Read
 * and FillAllowedRoots turn the settings into upper-case location macros, and IsWanted matches
 * each entry's unexpanded name against them. Only then are name and target expanded into paths for
 * CreateShortcut.
 */
#include "product/action_shortcuts.h"

#include "core/setup_changes.h"
#include "core/setup_resources_interface.h"
#include "core/setup_script.h"
#include "core/setup_session.h"
#include "core/setup_summary_builder.h"
#include "core/setup_system.h"
#include "dux/case_map.h"
#include "dux/file_system.h"
#include "dux/ini_file.h"
#include "dux/path.h"
#include "product/setup_helper.h"

namespace setup::vorn {

TShortcutChoices TShortcutChoices::Read(dux::TDUXIniFile& settings, bool portable) {
  // A portable copy leaves no trace on the machine unless asked to.
  return {settings.ReadBool(u"Integration", u"ShortcutDesktop", !portable),
          settings.ReadBool(u"Integration", u"ShortcutStartMenu", !portable)};
}

TSetupActionShortcuts::TSetupActionShortcuts(ISetupSession& session)
    : TSetupAction(session), AllowedRoots(std::make_unique<dux::TDUXStringList>()) {}

TSetupActionShortcuts::~TSetupActionShortcuts() = default;

void TSetupActionShortcuts::FillAllowedRoots(dux::TDUXStringList& roots, const TShortcutChoices& choices) {
  // Clearing first keeps a caller's earlier roots from surviving, as the roots test checks with
  // "$LEFTOVER".
  roots.Clear();
  if (choices.Desktop) roots.Add(u"$DESKTOP");
  if (choices.StartMenu) roots.Add(u"$STARTMENU");
}

bool TSetupActionShortcuts::IsProgramTarget(StringView target) {
  const size_t last = target.find_last_of(u" .\\/:");
  // Only the last of blank, '.', '\', '/' and ':' counts: "C:\VORN.exe\Player" ends in '\' and
  // "run.exe now" in a blank, so both are false, while ".exe" alone is true.
  return last != StringView::npos && target[last] == u'.' && dux::SameText(target.substr(last), u".exe");
}

bool TSetupActionShortcuts::IsWanted(StringView name, StringView target, const dux::TDUXStringList& roots,
                                     bool windows8OrLater) {
  const String upper = dux::UpperCase(name);
  bool inRoot = false;
  // The roots are upper-case macros, so upper-casing the name lets "$startmenu\..." match; a root
  // may stand anywhere in the name, and the loop stops at the first hit.
  for (int32_t i = 0; i < roots.Count() && !inRoot; ++i) inRoot = upper.find(roots.Strings(i)) != String::npos;
  return inRoot && (!windows8OrLater || IsProgramTarget(target));
}

void CreateShortcut(const TShellLinks& links, const String& link, const String& target, TSetupChanges& changes) {
  // Shortcuts fail silently: one the run may not write (outside the shortcut folders, behind a link) is left out.
  if (!changes.Problem(link).empty() || !changes.CreateFolder(dux::FolderPart(link))) return;
  String current;
  const bool isLink = link.size() >= 4 && dux::SameText(StringView(link).substr(link.size() - 4), u".lnk");
  // A link that already points at the target, ignoring case, is left as it is, so a second run
  // rewrites nothing.
  if (isLink && dux::FileExists(link) && links.ReadTarget(link, current) && dux::SameText(current, target)) return;
  if (!dux::FileExists(target)) return;
  changes.BeforeWrite(link);
  links.Save(link, target);
}

void TSetupActionShortcuts::Execute() {
  Log(GetCommonText(u"A2"));
  FillAllowedRoots(*AllowedRoots, TShortcutChoices::Read(Settings(), Session().HasOption(soPortable)));
  // Version 6.2 is Windows 8.
  const bool windows8OrLater = IsWindowsVersionOrLater(Session().System(), 6, 2);
  const TSetupScriptGroup& entries = Script().Shortcuts;
  const int32_t n = int32_t(entries.Count());
  // One TShellLinks lives across the whole loop, so COM is set up once for all entries.
  const TShellLinks links;
  for (int32_t i = 0; i < n; ++i) {
    const TSetupScriptFile& entry = entries.Items(size_t(i));
    const String target = entry.GetValue();
    if (IsWanted(entry.Name, target, *AllowedRoots, windows8OrLater))
      CreateShortcut(links, Resources().ExpandPath(entry.Name), Resources().ExpandPath(target), Changes());
    // Progress moves for every entry, wanted or not: with 4 entries it reads 25, 50, 75 and 100.
    SetProgress(MulDiv(i + 1, 100, n));
  }
}

void TSetupActionShortcuts::BuildSummary(TSetupSummaryBuilder& builder) {
  const TShortcutChoices choices = TShortcutChoices::Read(Settings(), Session().HasOption(soPortable));
  // The header is added always; the summary test's portable case shows that with no item chosen
  // nothing appears at all.
  builder.AddHeader(u"PageIntegration", u"LB1");
  if (choices.Desktop) builder.AddItem(u"PageIntegration", u"CB1");
  if (choices.StartMenu) builder.AddItem(u"PageIntegration", u"CB2");
}

}  // namespace setup::vorn
