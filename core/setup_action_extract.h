// TSetupActionExtract: the action that installs the product's files. It unpacks every Components entry
// of the current language family (progress (i * 100 + 100) / n before file i), then writes into the
// destination D (created when missing): Uninstall.exe (the running program without its product package), Uninstall.dat
// (a package holding Uninstall.ini) and, unless portable, the uninstall entry in Windows' list of installed programs.
//
// Uninstall.ini is a copy of the session's settings whose section "Uninstall" lists the installed files:
// "0", "Count", "1", "2", ... (Count rewritten after each entry), each path relative to D when it lies
// inside D (ignoring case), else full; the extracted files in order, then Uninstall.dat, Uninstall.exe.
#pragma once

#include <vector>

#include "core/setup_action.h"
#include "dux/text.h"

namespace dux {
class TDUXIniFile;
}

namespace setup {

class ISetupResources;
class TSetupProductInfo;

class TSetupScript;
class TSetupScriptFile;

class TSetupActionExtract : public TSetupAction {
 public:
  using TSetupAction::TSetupAction;
  void Execute() override;
  // Every target of the script (for the language's family) is a file inside the destination.
  void Check() override;

  // From this many files on, a second thread writes files beside the worker (both take the next target
  // in turn, with every entry of it in script order, so that the last entry of a target wins); fewer do
  // not pay for the thread. The worker alone reports the progress: (files done + 1) * 100 / n before each
  // file it takes, which for one thread is the file's own number.
  static constexpr size_t kTwoThreadsFrom = 8;

 private:
  // The entries' targets in their order; the first failure stops both threads and is raised.
  std::vector<dux::String> ExtractAll(const std::vector<const TSetupScriptFile*>& entries);
};

// The Components entries whose LangFamily is empty or equals `family` (ignoring case), in script order.
std::vector<const TSetupScriptFile*> SelectComponents(const TSetupScript& script, dux::StringView family);

// Raises EInstallerInstallError naming the first entry whose expanded target is not a file that may be
// installed inside `dest` (InstallTargetProblem).
void CheckInstallTargets(const std::vector<const TSetupScriptFile*>& entries, ISetupResources& resources,
                         dux::StringView dest);

// How Uninstall.ini records an installed file: relative to `dest_path` when inside it, else in full.
dux::String UninstallEntryPath(dux::StringView full_path, dux::StringView dest_path);

// Where Uninstall.ini records the folder it was written for ("Install"/"Path", with its trailing
// delimiter): a copy of Uninstall.dat carried into another folder proves nothing there.
inline constexpr char16_t kInstallRecordSection[] = u"Install";
inline constexpr char16_t kInstallPathKey[] = u"Path";

// Fills `ini` with a copy of `settings` whose "Uninstall" section lists `installed` (full paths, in
// order) as described above, and whose "Install"/"Path" is `dest_path`.
void BuildUninstallIni(dux::TDUXIniFile& settings, dux::StringView dest_path, const std::vector<dux::String>& installed,
                       dux::TDUXIniFile& ini);

// Writes the package `file_name` with the one entry "Uninstall.ini" (the document in UTF-16 LE with
// its mark), with the program's key, at level 4. File errors pass unchanged.
void WriteUninstallData(dux::TDUXIniFile& ini, const dux::String& file_name);

// Writes the running program to `target` (replacing it) without its PRODUCT resource: the uninstaller reads
// Uninstall.dat in its place, so it stays small whatever the product's size. A program whose resources
// cannot be rewritten is copied whole (natively always). Raises EOSError with the system's code and
// message followed by "<source> -> <target>".
void WriteUninstallerProgram(const dux::String& target);

// Registers the uninstall entry for `uninstaller` with the product's name, version number, publisher
// and home page, and the size of the `installed` files (Windows build; natively nothing).
void RegisterUninstallEntry(const TSetupProductInfo& product, const dux::String& uninstaller,
                            const std::vector<dux::String>& installed);

}  // namespace setup
