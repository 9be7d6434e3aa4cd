// The commands of vornpack, the release engineers' package tool. Each raises on failure
// (dux::Exception, std::filesystem::filesystem_error) and returns the process's exit code otherwise.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "dux/text.h"

namespace vornpack {

struct BuildInput {
  std::filesystem::path file;
  dux::String name;  // the entry name
};

struct Options {
  dux::String key;    // the package key, ten ASCII digits
  int32_t level = 4;  // compression level of `build`
};

// Every regular file below the folder, named by its relative path with backslashes, in a stable order.
std::vector<BuildInput> CollectFolder(const std::filesystem::path& folder);

int Build(const Options& options, const std::filesystem::path& out, const std::vector<BuildInput>& inputs);
int List(const Options& options, const std::filesystem::path& package);
// All entries (the first of each name) or only the named ones, below the output folder.
int Extract(const Options& options, const std::filesystem::path& package, const std::vector<dux::String>& names,
            const std::filesystem::path& outDir);
int Verify(const Options& options, const std::filesystem::path& package);
int Cat(const Options& options, const std::filesystem::path& package, dux::StringView name);

}  // namespace vornpack
