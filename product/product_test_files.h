// Temporary folder trees for the product's tests, in the path form of the build: backslashes on
// Windows, slashes natively.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "core/setup_changes.h"
#include "dux/text.h"

namespace setup::vorn::testing {

namespace fs = std::filesystem;

// A fresh folder below the temporary folder, removed with everything in it at the end of the test.
class TempTree {
 public:
  TempTree() {
    root_ = fs::temp_directory_path() / ("vorn_product_" + std::to_string(std::random_device{}()));
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  ~TempTree() {
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root_, error); !error && it != fs::end(it); it.increment(error))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(root_, error);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const fs::path& Root() const { return root_; }
  fs::path operator/(const std::string& relative) const { return root_ / fs::path(relative).make_preferred(); }

  // The folder (relative path, "" for the root) as the program writes it, with a trailing delimiter.
  dux::String Folder(const std::string& relative = "") const {
    std::string path = relative.empty() ? root_.string() : (*this / relative).string();
    path += static_cast<char>(fs::path::preferred_separator);
    return dux::FromUtf8(path);
  }
  dux::String Path(const std::string& relative) const { return dux::FromUtf8((*this / relative).string()); }

  // Creates a file (and its folders) holding `text`.
  void File(const std::string& relative, const std::string& text = "x") const {
    fs::create_directories((*this / relative).parent_path());
    std::ofstream(*this / relative, std::ios::binary) << text;
  }
  void Dir(const std::string& relative) const { fs::create_directories(*this / relative); }
  bool Exists(const std::string& relative) const { return fs::exists(*this / relative); }
  // A door whose one place is the whole tree, without a record.
  setup::TSetupChanges& Changes() {
    if (!changes_) changes_ = std::make_unique<setup::TSetupChanges>(setup::BasicChangePlaces(Folder(), {}));
    return *changes_;
  }
  std::string Read(const std::string& relative) const {
    std::ifstream in(*this / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  fs::path root_;
  std::unique_ptr<setup::TSetupChanges> changes_;
};

}  // namespace setup::vorn::testing
