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
  productPackage_ = std::make_unique<TSetupPackageReader>(productSource);
  script_->LoadFromStream(*GetStream(u"Install.xml"));
  TSetupLanguages::BuildLanguageList(*setupPackage_, languageFiles_);
}

String TSetupResources::GetHomePage() const { return session_.ProductInfo().GetHomePage(); }
String TSetupResources::GetProductName() const { return session_.ProductInfo().GetProductName(); }
String TSetupResources::GetFullVersion() const { return session_.ProductInfo().GetFullVersion(); }

TSetupResources::~TSetupResources() = default;

bool TSetupResources::ProductPackageHasFile(StringView name) { return productPackage_->Exists(name); }

std::unique_ptr<dux::TDUXStream> TSetupResources::GetStream(StringView name) {
  return GetPackageStream(*productPackage_, *setupPackage_, name);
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
