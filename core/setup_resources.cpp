#include "core/setup_resources.h"

#include "core/setup_package_stream.h"
#include "core/setup_product_info.h"

namespace setup {

String ProgramFilesX86Of(StringView programFiles) {
  if (!programFiles.empty() && programFiles.back() == u'\\') programFiles.remove_suffix(1);
  return String(programFiles) + u" (x86)\\";
}

TSetupResources::TSetupResources(dux::TDUXStream& setupSource, dux::TDUXStream& productSource, TSetupFolders folders,
                                 ISetupSession& session)
    : session_(session), folders_(std::move(folders)), script_(std::make_unique<TSetupScript>()) {
  setupPackage_ = std::make_unique<TSetupPackageReader>(setupSource);
  product_ = std::make_unique<TSetupPackageLoader>(std::make_unique<TSetupPackageReader>(productSource));
  script_->LoadFromStream(*GetStream(u"Install.xml"));
  TSetupLanguages::BuildLanguageList(*setupPackage_, languageFiles_);
}

TSetupResources::TSetupResources(dux::TDUXStream& setupSource, std::unique_ptr<dux::TDUXStream> productSource,
                                 TSetupFolders folders, ISetupSession& session)
    : session_(session), folders_(std::move(folders)), script_(std::make_unique<TSetupScript>()) {
  // The product package is by far the larger: it starts first, on the other core.
  product_ = std::make_unique<TSetupPackageLoader>(std::move(productSource));
  productInBackground_ = true;
  setupPackage_ = std::make_unique<TSetupPackageReader>(setupSource);
  script_->LoadFromStream(*GetStream(u"Install.xml"));
  TSetupLanguages::BuildLanguageList(*setupPackage_, languageFiles_);
}

String TSetupResources::GetHomePage() const { return session_.ProductInfo().GetHomePage(); }
String TSetupResources::GetProductName() const { return session_.ProductInfo().GetProductName(); }
String TSetupResources::GetFullVersion() const { return session_.ProductInfo().GetFullVersion(); }

TSetupResources::~TSetupResources() = default;

bool TSetupResources::ProductPackageHasFile(StringView name) { return product_->Get().Exists(name); }

// A product package read in the background is the installer's PRODUCT resource, which the release command
// never lets hold Uninstall.ini: no need to wait for it to know the mode.
bool TSetupResources::IsUninstallation() { return !productInBackground_ && ProductPackageHasFile(u"Uninstall.ini"); }

void TSetupResources::WaitForProductPackage() { product_->Get(); }

bool TSetupResources::ProductPackageFailed() { return product_->Failed(); }

std::unique_ptr<dux::TDUXStream> TSetupResources::GetStream(StringView name) {
  // The release command keeps the two packages' names apart, so the setup package may answer until the
  // product package has been read whole (the script, the language files, the pictures): what start-up
  // reads never depends on how far the product package has come, nor on whether it is corrupted.
  if (!product_->Loaded() && setupPackage_->Exists(name)) {
    std::unique_ptr<dux::TDUXStream> stream;
    setupPackage_->Open(name, stream);
    return stream;
  }
  return GetPackageStream(product_->Get(), *setupPackage_, name);
}

std::unique_ptr<dux::TDUXStringList> TSetupResources::GetStrings(StringView name) {
  auto lines = std::make_unique<dux::TDUXStringList>();
  lines->LoadFromStream(*GetStream(name));
  return lines;
}

void TSetupResources::InitializeLanguages() {
  const String chosen = ChooseLanguage();
  languages_.LoadTexts([this](StringView name) { return GetStream(name); }, chosen);
}

String TSetupResources::GetText(StringView section, StringView key) { return languages_.GetText(section, key, *this); }

std::unique_ptr<dux::TDUXStream> TSetupResources::GetLicenseStream() {
  String name;
  if (!languages_.FindLicense(*script_, name)) return nullptr;
  return GetStream(name);
}

String TSetupResources::ExpandMacros(StringView text) { return setup::ExpandMacros(text, *this); }

String TSetupResources::ExpandPath(StringView text) { return setup::ExpandPath(text, *this); }

}  // namespace setup
