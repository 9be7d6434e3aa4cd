#include "tools/vornpack/release.h"

#include <algorithm>
#include <cstdio>
#include <future>
#include <map>
#include <memory>

#include "core/setup_install_target.h"
#include "core/setup_macros.h"
#include "core/setup_script.h"
#include "core/setup_uninstaller_image.h"
#include "dux/case_map.h"
#include "dux/file_stream.h"
#include "dux/format.h"
#include "dux/memory_stream.h"
#include "dux/path.h"
#include "dux/pe_resources.h"
#include "package/package.h"
#include "tools/vornpack/progress.h"
#include "tools/vornpack/version_info.h"

namespace vornpack {
namespace fs = std::filesystem;
using dux::String;
using dux::StringView;

namespace {

std::string ReadWhole(const fs::path& path) {
  dux::TDUXFileStream file(path.u16string(), dux::FileMode::OpenRead, dux::FileShare::DenyWrite);
  return file.ReadToEnd();
}

// Writes beside the target and renames, so that a failure never leaves half a Setup.exe.
void WriteWhole(const fs::path& path, std::string_view bytes) {
  const fs::path temp = path.string() + ".tmp";
  {
    dux::TDUXFileStream file(temp.u16string(), dux::FileMode::Create);
    file.WriteBuffer(bytes.data(), bytes.size());
  }
  fs::rename(temp, path);
}

// One side of a release (setup or product): the files by entry name, and the package that carries them.
struct Side {
  std::vector<String> names;
  std::function<std::string(StringView)> read;  // an entry's bytes
  std::string package;

  bool Has(StringView name) const {
    return std::any_of(names.begin(), names.end(), [&](const String& n) { return dux::SameText(n, name); });
  }
};

Side FromFolder(const fs::path& folder) {
  Side side;
  auto inputs = std::make_shared<std::vector<BuildInput>>(CollectFolder(folder));
  for (const BuildInput& input : *inputs) side.names.push_back(input.name);
  side.read = [inputs](StringView name) {
    for (const BuildInput& input : *inputs)
      if (dux::SameText(input.name, name)) return ReadWhole(input.file);
    return std::string();
  };
  return side;
}

void Pack(Side& side, const fs::path& folder, const Options& options, const setup::TPackageProgress& progress) {
  setup::TSetupPackageBuilder builder(options.key);
  for (const BuildInput& input : CollectFolder(folder)) {
    dux::TDUXFileStream file(input.file.u16string(), dux::FileMode::OpenRead, dux::FileShare::DenyWrite);
    builder.Add(file, input.name);
  }
  dux::TDUXMemoryStream out;
  builder.Commit(out, options.level, progress);
  side.package = std::move(out.Bytes());
}

struct PackJob {
  Side* side;
  fs::path folder;
};

// Packs the folders, at once when `threads` allows: the encoder runs on one core, so the setup package
// costs no time beside the product's. Progress is the share of all their input packed so far. The bytes
// do not depend on the threads.
void PackAll(const std::vector<PackJob>& jobs, const Options& options, int threads) {
  std::vector<int64_t> totals;
  for (const PackJob& job : jobs) {
    int64_t total = 0;
    for (const BuildInput& input : CollectFolder(job.folder)) total += int64_t(fs::file_size(input.file));
    totals.push_back(total);
  }
  PartsProgress progress("Packing", totals);
  const auto pack = [&](size_t i) {
    Pack(*jobs[i].side, jobs[i].folder, options,
         [&progress, i](int64_t done, int64_t total) { progress.Report(i, done, total); });
  };
  if (threads <= 1) {
    for (size_t i = 0; i < jobs.size(); ++i) pack(i);
    return;
  }
  std::vector<std::future<void>> others;
  for (size_t i = 1; i < jobs.size(); ++i) others.push_back(std::async(std::launch::async, pack, i));
  // A failure here still waits for the others (a future of std::async joins when it goes).
  if (!jobs.empty()) pack(0);
  for (std::future<void>& other : others) other.get();
}

Side FromPackage(const fs::path& file, const Options& options) {
  Side side;
  side.package = ReadWhole(file);
  dux::TDUXMemoryStream source(side.package);
  auto reader = std::make_shared<setup::TSetupPackageReader>(source, options.key);
  for (int i = 0; i < reader->FileTable().Count(); ++i) side.names.push_back(reader->FileTable().Items(i).Name);
  side.read = [reader](StringView name) {
    std::unique_ptr<dux::TDUXMemoryStream> stream;
    return reader->Extract(name, stream) ? stream->Bytes() : std::string();
  };
  return side;
}

Side Open(const fs::path& path, const Options& options) {
  return fs::is_directory(path) ? FromFolder(path) : FromPackage(path, options);
}

// The install script as Setup.exe finds it: the product's first, else the setup's.
std::unique_ptr<setup::TSetupScript> LoadScript(const Side& setupSide, const Side& productSide) {
  const Side& holder = productSide.Has(u"Install.xml") ? productSide : setupSide;
  if (!holder.Has(u"Install.xml")) throw dux::EInvalidOperation(u"The setup folder holds no Install.xml");
  auto script = std::make_unique<setup::TSetupScript>();
  dux::TDUXMemoryStream stream(holder.read(u"Install.xml"));
  script->LoadFromStream(stream);
  return script;
}

bool IsUninstallerFile(StringView name) {
  return dux::SameText(name, u"Uninstall.exe") || dux::SameText(name, u"Uninstall.dat");
}

// The folders the macros of a target stand for on a typical machine, the product installed into its default
// folder: the installer's own rule for targets then refuses here what it would refuse on that machine.
class TypicalMachine : public setup::ISetupMacroSource {
 public:
  explicit TypicalMachine(String productName) : productName_(std::move(productName)) {}
  String GetDestPath() const override { return GetProgramFilesFolder() + productName_ + u"\\"; }
  String GetTempFolder() const override { return u"C:\\Windows\\Temp\\"; }
  String GetHomePage() const override { return {}; }
  String GetProductName() const override { return productName_; }
  String GetFullVersion() const override { return {}; }
  String GetDesktopFolder() const override { return u"C:\\Users\\Public\\Desktop\\"; }
  String GetProgramsFolder() const override { return u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\"; }
  String GetProgramFilesFolder() const override { return u"C:\\Program Files\\"; }

 private:
  String productName_;
};

// The Components entries that Setup.exe could not install: a file neither package holds, a target that
// the installer writes itself, or one that the installer refuses (outside the installation folder, a
// device name, a path too long even in the default folder).
void CheckComponents(const setup::TSetupScript& script, const Side& setupSide, const Side& productSide) {
  String problems, refused;
  const TypicalMachine machine(script.GetSetting(u"ProductName"));
  const String dest = machine.GetDestPath();
  for (size_t i = 0; i < script.Components.Count(); ++i) {
    const setup::TSetupScriptFile& entry = script.Components.Items(i);
    const String value = entry.GetValue();
    if (!productSide.Has(value) && !setupSide.Has(value))
      problems += dux::Format(u"\n  %s: neither the product nor the setup folder holds \"%s\"", {entry.Name, value});
    const String problem = setup::InstallTargetProblem(setup::ExpandPath(entry.Name, machine), dest);
    if (!problem.empty()) refused += dux::Format(u"\n  %s: %s", {entry.Name, problem});
    String target = entry.Name;
    if (dux::StartsText(target, u"$DEST")) target.erase(0, 5);
    while (!target.empty() && target.front() == u'\\') target.erase(0, 1);
    if (IsUninstallerFile(target))
      problems += dux::Format(u"\n  %s: the installer writes this file itself", {entry.Name});
  }
  // Setup.exe answers from the setup package while it still reads the product package: a name in both
  // would depend on timing.
  for (const String& name : productSide.names)
    if (setupSide.Has(name)) problems += dux::Format(u"\n  %s: in both the product and the setup folder", {name});
  // A product file that no entry installs is shipped for nothing: most likely the list is out of date.
  for (const String& name : productSide.names) {
    bool listed = dux::SameText(name, u"Install.xml");
    for (size_t i = 0; i < script.Components.Count() && !listed; ++i)
      listed = dux::SameText(script.Components.Items(i).GetValue(), name);
    if (!listed) problems += dux::Format(u"\n  %s: in the product folder, but no Components entry installs it", {name});
  }
  if (!refused.empty())
    throw dux::EInvalidOperation(u"Install.xml has targets that Setup.exe refuses to install (with the product in " +
                                 dest + u"):" + refused);
  if (!problems.empty())
    throw dux::EInvalidOperation(
        u"Install.xml and the product folder do not match (vornpack components SETUPDIR PRODUCTDIR --write mends "
        u"the list):" +
        problems);
}

VersionInfo VersionOf(const setup::TSetupScript& script) {
  VersionInfo info{script.GetSetting(u"ProductName"), script.GetSetting(u"Publisher"),
                   script.GetSetting(u"ProductVersion"), script.GetSetting(u"ProductVersionNo")};
  if (info.productName.empty()) throw dux::EInvalidOperation(u"Install.xml names no ProductName");
  if (info.productVersion.empty() && info.versionNumber.empty())
    throw dux::EInvalidOperation(u"Install.xml names neither ProductVersion nor ProductVersionNo");
  return info;
}

// Signs `program` through files beside the release's output, which go again afterwards.
std::string SignBytes(const std::string& program, const fs::path& out, const SignOptions& signing) {
  const fs::path unsignedFile = out.string() + ".unsigned.tmp", signedFile = out.string() + ".signed.tmp";
  WriteWhole(unsignedFile, program);
  try {
    SignProgram(signing, unsignedFile, signedFile);
  } catch (...) {
    fs::remove(unsignedFile);
    fs::remove(signedFile);
    throw;
  }
  std::string signedBytes = ReadWhole(signedFile);
  fs::remove(unsignedFile);
  fs::remove(signedFile);
  return signedBytes;
}

// Setup.exe signed, and the uninstaller that it writes signed beforehand: the installer derives the
// uninstaller from itself (without the product package) and puts this signature on it, so the installed
// uninstaller is small and signed as well.
std::string SignRelease(dux::TPeResources& resources, const fs::path& out, const SignOptions& signing) {
  const std::string uninstaller = setup::UninstallerImage(resources.Save());
  const std::string signedUninstaller = SignBytes(uninstaller, out, signing);
  resources.Set(dux::kRtRcData, setup::kUninstallerSignatureResource, 0,
                dux::MakeSignatureRecord(uninstaller, signedUninstaller));
  std::string program = SignBytes(resources.Save(), out, signing);
  if (setup::UninstallerImage(program) != signedUninstaller)
    throw dux::EInvalidOperation(u"The signed Setup.exe would not write the signed uninstaller");
  return program;
}

// The language of the stub's own resources, which the new ones join.
uint16_t StubLanguage(const dux::TPeResources& stub) {
  std::string_view unused;
  for (uint16_t lang : {uint16_t(0), dux::kLangEnglishUS, uint16_t(2057)})
    if (stub.Find(dux::kRtVersion, uint16_t(1), lang, unused)) return lang;
  return dux::kLangEnglishUS;
}

}  // namespace

String InstallProblem(StringView name) {
  static constexpr StringView kForbidden = u"<>:\"|?*/";
  static constexpr const char16_t* kDevices[] = {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$"};
  if (name.find(u'\\') == StringView::npos && (IsUninstallerFile(name) || dux::SameText(name, u"Uninstall.ini")))
    return u"the installer writes this file itself (or, Uninstall.ini, reads it as an uninstaller's list)";
  size_t start = 0;
  while (start <= name.size()) {
    const size_t end = std::min(name.find(u'\\', start), name.size());
    const StringView part = name.substr(start, end - start);
    if (part.empty()) return u"an empty folder name";
    if (part.size() > 255) return u"a name longer than 255 characters";
    for (char16_t c : part)
      if (c < 32 || kForbidden.find(c) != StringView::npos) return u"a character Windows does not allow in names";
    if (part.back() == u'.' || part.back() == u' ') return u"a name ending in a dot or a blank, which Windows drops";
    if (part.front() == u' ') return u"a name beginning with a blank, which the installer drops";
    const StringView stem = part.substr(0, part.find(u'.'));
    for (const char16_t* device : kDevices)
      if (dux::SameText(stem, device)) return u"a device name of Windows";
    if (stem.size() == 4 && (dux::StartsText(stem, u"COM") || dux::StartsText(stem, u"LPT")) && stem[3] >= u'1' &&
        stem[3] <= u'9')
      return u"a device name of Windows";
    start = end + 1;
  }
  return {};
}

void CheckProductNames(const std::vector<String>& names) {
  String problems;
  std::map<String, String> seen;  // upper case -> first name
  for (const String& name : names) {
    const String problem = InstallProblem(name);
    if (!problem.empty()) problems += dux::Format(u"\n  %s: %s", {name, problem});
    const auto [it, fresh] = seen.emplace(dux::UpperCase(name), name);
    if (!fresh) problems += dux::Format(u"\n  %s: differs from %s only in case", {name, it->second});
  }
  if (!problems.empty()) throw dux::EInvalidOperation(u"The product holds files that cannot be installed:" + problems);
}

int Release(const Options& options, const ReleaseInputs& inputs) {
  const std::string stubBytes = ReadWhole(inputs.stub);
  dux::TPeResources resources(stubBytes);
  Side setupSide = Open(inputs.setup, options);
  Side productSide = Open(inputs.product, options);
  CheckProductNames(productSide.names);
  const auto script = LoadScript(setupSide, productSide);
  CheckComponents(*script, setupSide, productSide);
  const VersionInfo version = VersionOf(*script);

  std::vector<PackJob> jobs;
  // The product first: it is the long one, and runs on this thread.
  if (fs::is_directory(inputs.product)) jobs.push_back({&productSide, inputs.product});
  if (fs::is_directory(inputs.setup)) jobs.push_back({&setupSide, inputs.setup});
  PackAll(jobs, options, inputs.threads);
  const uint16_t lang = StubLanguage(resources);
  resources.Remove(dux::kRtRcData, u"SETUP");
  resources.Remove(dux::kRtRcData, u"PRODUCT");
  resources.Remove(dux::kRtVersion, uint16_t(1));
  resources.Set(dux::kRtRcData, u"SETUP", lang, setupSide.package);
  resources.Set(dux::kRtRcData, u"PRODUCT", lang, productSide.package);
  resources.Set(dux::kRtVersion, uint16_t(1), lang, BuildVersionResource(version));
  const std::string program = inputs.sign ? SignRelease(resources, inputs.out, inputs.signing) : resources.Save();
  WriteWhole(inputs.out, program);
  std::printf("%s: %s %s, %zu product files; %zu bytes (program %zu, setup package %zu, product package %zu)\n",
              dux::ToUtf8(inputs.out.u16string()).c_str(), dux::ToUtf8(version.productName).c_str(),
              dux::ToUtf8(version.productVersion).c_str(), productSide.names.size(), program.size(),
              program.size() - setupSide.package.size() - productSide.package.size(), setupSide.package.size(),
              productSide.package.size());
  return 0;
}

}  // namespace vornpack
