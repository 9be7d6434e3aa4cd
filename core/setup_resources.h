// TSetupResources: everything the program carries with it - the setup and product packages, the install
// script, the language files and the merged language texts - plus the system folders and the path macros.
// The Windows build opens the packages from the running module (core/win/setup_resources_win.h); tests
// build the object from package streams of their own.
#pragma once

#include <memory>

#include "core/setup_languages.h"
#include "core/setup_macros.h"
#include "core/setup_package_loader.h"
#include "core/setup_resources_interface.h"
#include "core/setup_script.h"
#include "core/setup_session.h"
#include "dux/exception.h"
#include "dux/string_list.h"
#include "package/package.h"

namespace setup {

// A resource that the running module lacks: "Resource SETUP not found".
class EResNotFound : public dux::Exception {
 public:
  using dux::Exception::Exception;
  const char* ClassName() const noexcept override { return "EResNotFound"; }
};

// The system folders the install script refers to, and those that cannot themselves be the destination,
// each with a trailing backslash.
struct TSetupFolders {
  String Desktop;        // the common desktop
  String ProgramFiles;   // the Program Files folder
  String Programs;       // the common Start menu's programs folder
  String UserDesktop;    // the current user's desktop
  String Temp;           // the temporary folder
  String Windows;        // the Windows folder
  String UserProfile;    // the current user's profile
  String UserDocuments;  // the current user's documents
};

// ProgramFiles without its trailing backslash, then " (x86)\".
String ProgramFilesX86Of(StringView programFiles);

class TSetupResources : public ISetupResources, private ISetupMacroSource {
 public:
  // Reads the packages from their streams' positions (the streams are not kept), loads Install.xml
  // (product package first) and lists the setup package's language files. Raises ESetupPackageReadError
  // for a corrupted package and the "Cannot locate" error without Install.xml. The session (whose
  // destination and product information the macros read, and whose /AUTO chooses the language without
  // asking) must outlive the object.
  TSetupResources(dux::TDUXStream& setupSource, dux::TDUXStream& productSource, TSetupFolders folders,
                  ISetupSession& session);
  // The same, but the product package is read on a thread of its own from now on (the installer's
  // PRODUCT resource): the constructor returns once the setup package and the script are read, and a
  // corrupted product package is reported where it is needed (WaitForProductPackage, GetStream).
  // Until it has been read whole a file that the setup package holds comes from there, and the run is an
  // installation.
  TSetupResources(dux::TDUXStream& setupSource, std::unique_ptr<dux::TDUXStream> productSource, TSetupFolders folders,
                  ISetupSession& session);
  ~TSetupResources() override;

  TSetupScript& Script() override { return *script_; }
  bool ProductPackageHasFile(StringView name) override;
  bool IsUninstallation() override;
  void WaitForProductPackage() override;
  bool ProductPackageFailed() override;
  std::unique_ptr<dux::TDUXStream> GetStream(StringView name) override;
  std::unique_ptr<dux::TDUXStringList> GetStrings(StringView name) override;

  // Chooses the language (the dialog, or the default choice when unattended) and builds the texts:
  // English.lng overlaid with the chosen file. Once, at start-up, on the main thread.
  void InitializeLanguages() override;
  String GetText(StringView section, StringView key) override;
  String GetLanguageFamily() override { return languages_.GetLanguageFamily(); }
  String LanguageName() override { return languages_.LanguageName(); }
  // The licence file of the language's family, else of "EN"; null when the script names none.
  std::unique_ptr<dux::TDUXStream> GetLicenseStream() override;

  String ExpandMacros(StringView text) override;
  String ExpandPath(StringView text) override;

  String DesktopFolder() override { return folders_.Desktop; }
  String ProgramFilesFolder() override { return folders_.ProgramFiles; }
  String ProgramFilesX86Folder() override { return ProgramFilesX86Of(folders_.ProgramFiles); }
  String ProgramsFolder() override { return folders_.Programs; }
  String UserDesktopFolder() override { return folders_.UserDesktop; }
  String WindowsFolder() override { return folders_.Windows; }
  String UserProfileFolder() override { return folders_.UserProfile; }
  String UserDocumentsFolder() override { return folders_.UserDocuments; }

  // The setup package's language files in the dialog's (logical) order.
  const dux::TDUXStringList& Languages() const { return languageFiles_; }
  const TSetupPackageReader& SetupPackage() const { return *setupPackage_; }
  // Waits for the product package; raises its failure.
  const TSetupPackageReader& ProductPackage() const { return product_->Get(); }
  dux::TDUXIniFile& Texts() { return languages_.Texts(); }

 protected:
  // The file name of the language to use. Windows: the language dialog (not shown when unattended);
  // natively, where there is no dialog, the default choice for English (United States).
  virtual String ChooseLanguage();
  ISetupSession& Session() const { return session_; }

 private:
  // ISetupMacroSource
  String GetDestPath() const override { return session_.DestPath(); }
  String GetTempFolder() const override { return folders_.Temp; }
  String GetHomePage() const override;
  String GetProductName() const override;
  String GetFullVersion() const override;
  String GetDesktopFolder() const override { return folders_.Desktop; }
  String GetProgramsFolder() const override { return folders_.Programs; }
  String GetProgramFilesFolder() const override { return folders_.ProgramFiles; }

  ISetupSession& session_;
  TSetupFolders folders_;
  // Freed in reverse order: texts, language list, product package (its reading thread ended first), setup
  // package, script.
  std::unique_ptr<TSetupScript> script_;
  std::unique_ptr<TSetupPackageReader> setupPackage_;
  std::unique_ptr<TSetupPackageLoader> product_;
  bool productInBackground_ = false;
  dux::TDUXStringList languageFiles_;
  TSetupLanguages languages_;
};

}  // namespace setup
