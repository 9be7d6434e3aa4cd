// Fixtures for the extraction tests: resources that hold package files, a session over them with the
// extraction action, and a scratch folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "core/setup_action_extract.h"
#include "core/setup_test_support.h"
#include "dux/case_map.h"
#include "dux/memory_stream.h"

namespace setup::testing {

class FileResources : public FakeResources {
 public:
  std::map<String, std::string> files;  // package entries by name
  String family = u"EN";
  // Called with the name before a file is opened, on the thread that opens it.
  std::function<void(StringView name)> onOpen;

  FileResources() {
    texts[u"Common/A4"] = u"Unpacking files";
    texts[u"Common/A7"] = u"Writing the uninstaller";
    texts[u"Common/E1"] = u"Cannot write %s";
    texts[u"Common/E3"] = u"Cannot create folder %s";
    texts[u"Common/QM2"] = u"%s is in use.";
  }
  std::unique_ptr<dux::TDUXStream> GetStream(StringView name) override {
    if (onOpen) onOpen(name);
    for (const auto& [entry, bytes] : files)
      if (dux::SameText(entry, name)) return std::make_unique<dux::TDUXMemoryStream>(bytes);
    return FakeResources::GetStream(name);
  }
  String GetLanguageFamily() override { return family; }
#ifndef _WIN32
  // Native paths are written with slashes, which the cleaning of Windows paths would remove; only the
  // doubled backslash after $DEST goes, as the cleaning drops empty components.
  String ExpandPath(StringView text) override {
    String path = ExpandMacros(text);
    for (size_t at; (at = path.find(u"\\\\")) != String::npos;) path.erase(at, 1);
    return path;
  }
#endif
};

// A session over FileResources whose mode runs the extraction action.
struct ExtractSession {
  FileResources* resources = nullptr;
  FakeProductInfo* product = nullptr;
  std::unique_ptr<TSetup> setup;

  explicit ExtractSession(StringView arguments, const std::function<void(FileResources&)>& configure = {},
                          TSetupSystem system = {}) {
    TSetupParts parts;
    parts.System = std::move(system);
    parts.CreateProductInfo = [this](ISetupSession& session) {
      auto info = std::make_unique<FakeProductInfo>(session);
      info->actionClasses = {SetupActionClass<TSetupActionExtract>};
      product = info.get();
      return info;
    };
    parts.CreateResources = [this, &configure](ISetupSession& session) {
      auto res = std::make_unique<FileResources>();
      res->session = &session;
      res->script.LoadFromBytes(
          "<s><product><Settings><Item name='ProductName' value='VORN Test'/>"
          "<Item name='ProductVersionNo' value='5.40'/><Item name='Publisher' value='VORN Team'/>"
          "<Item name='HomePage' value='https://vorn.example/'/></Settings></product></s>");
      resources = res.get();
      if (configure) configure(*res);
      return res;
    };
    setup = std::make_unique<TSetup>(arguments, std::move(parts));
  }
};

// A new folder in the temporary folder, removed with its contents afterwards. Paths carry the
// platform's separator.
class Scratch {
 public:
  Scratch() {
    namespace fs = std::filesystem;
    root_ = fs::temp_directory_path() / ("vorn_extract_" + std::to_string(std::random_device{}()));
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  ~Scratch() {
    std::error_code error;
    for (auto& entry : std::filesystem::recursive_directory_iterator(root_, error))
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_write,
                                   std::filesystem::perm_options::add, error);
    std::filesystem::remove_all(root_, error);
  }
  static String Separator() { return String(1, char16_t(std::filesystem::path::preferred_separator)); }
  // The folder with a trailing separator.
  String Path() const {
    const std::u8string u = root_.u8string();
    return dux::FromUtf8(std::string(u.begin(), u.end())) + Separator();
  }

 private:
  std::filesystem::path root_;
};

inline std::filesystem::path FsPath(const String& path) {
  const std::string u = dux::ToUtf8(path);
  return std::filesystem::path(std::u8string(u.begin(), u.end()));
}

inline std::string ReadBytes(const String& path) {
  std::ifstream in(FsPath(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const String& path, std::string_view bytes) {
  std::ofstream(FsPath(path), std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

inline bool Exists(const String& path) { return std::filesystem::exists(FsPath(path)); }

}  // namespace setup::testing
