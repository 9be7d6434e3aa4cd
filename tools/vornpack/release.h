// vornpack release: Setup.exe of a setup folder and a product folder, made from the prebuilt Windows
// program (SetupStub.exe) by replacing its resources - no compiler, no Windows, no Wine. The same inputs
// give the same bytes: files are packed in one fixed order and the program carries no time stamps.
//
// vornpack components: the Components list of Install.xml checked against (or written from) the product
// folder.
#pragma once

#include <filesystem>
#include <vector>

#include "dux/text.h"
#include "tools/vornpack/commands.h"
#include "tools/vornpack/signer.h"

namespace vornpack {

struct ReleaseInputs {
  std::filesystem::path stub;     // the prebuilt SetupStub.exe
  std::filesystem::path setup;    // the setup folder, or a SETUP package built before (a file)
  std::filesystem::path product;  // the product folder, or a PRODUCT package built before
  std::filesystem::path out;      // Setup.exe to write
  int threads = 2;                // 1: the packages one after the other; more: both at once
  bool sign = false;              // Setup.exe and the uninstaller it writes, signed with `signing`
  SignOptions signing;
};

// Why a product file stored under this entry name cannot be installed; empty when it can. Names the
// installer writes itself (Uninstall.exe, Uninstall.dat) and Uninstall.ini, which would turn Setup.exe
// into an uninstaller, are refused at the top level in any case.
dux::String InstallProblem(dux::StringView name);

// Refuses (EInvalidOperation, every problem listed) product names that cannot be installed or that differ
// only in case.
void CheckProductNames(const std::vector<dux::String>& names);

// Builds Setup.exe. options.level is the packages' compression level (7 unless given).
int Release(const Options& options, const ReleaseInputs& inputs);

// Lists the product files that no Components entry installs and the entries whose file neither folder
// holds; returns 0 when there are none, else 1. With `write`, rewrites the Components element of the
// setup folder's Install.xml instead: the entries that still name a file, in their order, then one entry
// per unlisted file ($DEST\<its path>).
int Components(const std::filesystem::path& setup, const std::filesystem::path& product, bool write);

}  // namespace vornpack
