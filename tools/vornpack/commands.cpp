/*
 * Runs the vornpack commands on setup packages. CollectFolder gathers a folder's files as named
 * inputs for Build, while List, Extract, Verify and Cat open an existing package through Open with
 * the options' key. Extraction maps each entry name to a path under a canonical output root,
 * refuses names and folder links that lead outside it, and checks every name before writing
 * anything. Commands return 0 on success and report failures by throwing.
 */
#include "tools/vornpack/commands.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "dux/case_map.h"
#include "dux/file_stream.h"
#include "dux/format.h"
#include "package/little_endian.h"
#include "package/package.h"
#include "package/progress_stream.h"
#include "tools/vornpack/entry_path.h"
#include "tools/vornpack/progress.h"

namespace vornpack {
namespace fs = std::filesystem;
using setup::TSetupPackageReader;

namespace {

std::string U8(dux::StringView text) { return dux::ToUtf8(text); }
std::string PathU8(const fs::path& path) { return dux::ToUtf8(path.u16string()); }

// The package is read under a "Reading" display: the progress stream forwards done and total
// counts to it, and writers are denied while it is open.
std::unique_ptr<TSetupPackageReader> Open(const Options& options, const fs::path& package) {
  dux::TDUXFileStream file(package.u16string(), dux::FileMode::OpenRead, dux::FileShare::DenyWrite);
  Progress progress("Reading");
  setup::TProgressStream source(file, [&](int64_t done, int64_t total) { progress(done, total); });
  return std::make_unique<TSetupPackageReader>(source, options.key);
}

// The first entry of every name, in table order: the one that the program itself would read.
std::vector<const setup::TSetupPackageFileTableItem*> FirstOfEachName(const setup::TSetupPackageFileTable& table) {
  // Find yields the first entry of a name, so an item is kept only when it is that first entry;
  // with names x, y, x only items 0 and 1 are kept.
  std::vector<const setup::TSetupPackageFileTableItem*> out;
  for (int i = 0; i < table.Count(); ++i) {
    const setup::TSetupPackageFileTableItem* first = nullptr;
    table.Find(table.Items(i).Name, first);
    if (first == &table.Items(i)) out.push_back(first);
  }
  return out;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  dux::TDUXFileStream file(path.u16string(), dux::FileMode::Create);
  file.WriteBuffer(bytes.data(), bytes.size());
}

// Compares whole path components rather than string prefixes: root /out holds /out/a/b, but
// /outside does not match, because "outside" differs from "out".
bool Within(const fs::path& path, const fs::path& root) {
  const auto [rootEnd, pathIt] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
  return rootEnd == root.end();
}

// Names that EntryRelativePath will not map below the root throw here, before any folder is
// created.
fs::path TargetOf(dux::StringView name, const fs::path& root) {
  const auto relative = EntryRelativePath(name);
  if (!relative)
    throw dux::EInvalidOperation(
        dux::Format(u"Refusing to extract \"%s\": it would land outside the output folder", {name}));
  return root / *relative;
}

// Writes one entry below the output folder. Folders on the way that are links out of it are refused too.
void ExtractEntry(const TSetupPackageReader& reader, dux::StringView name, const fs::path& root) {
  const fs::path target = TargetOf(name, root);
  // The parent folders must exist before fs::canonical can resolve them; canonical follows links,
  // so a link on the way that points out of root fails the Within test.
  fs::create_directories(target.parent_path());
  if (!Within(fs::canonical(target.parent_path()), root))
    throw dux::EInvalidOperation(
        dux::Format(u"Refusing to extract \"%s\": a folder on its way leads outside the output folder", {name}));
  // An existing link at the target is removed, so that WriteFile creates a new file rather than
  // writing through the link.
  if (fs::is_symlink(fs::symlink_status(target))) fs::remove(target);
  std::unique_ptr<dux::TDUXMemoryStream> stream;
  reader.Extract(name, stream);
  WriteFile(target, stream->Bytes());
}

}  // namespace

std::vector<BuildInput> CollectFolder(const fs::path& folder) {
  if (!fs::is_directory(folder)) throw dux::EFOpenError(dux::Format(u"Not a folder: \"%s\"", {folder.u16string()}));
  std::vector<BuildInput> inputs;
  // Only regular files are collected, and a backslash in any component is refused, since inside a
  // package it would split the name into folders.
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const fs::path relative = entry.path().lexically_relative(folder);
    for (const auto& component : relative)
      if (component.u16string().find(u'\\') != dux::String::npos)
        throw dux::EInvalidOperation(dux::Format(
            u"Cannot store \"%s\": a backslash in a name separates folders in a package", {entry.path().u16string()}));
    inputs.push_back({entry.path(), EntryNameOf(relative)});
  }
  // Orders names ignoring case and breaks ties by code units, so the result does not depend on
  // directory order: "A.txt" comes before "a.txt".
  std::sort(inputs.begin(), inputs.end(), [](const BuildInput& a, const BuildInput& b) {
    const int c = dux::CompareText(a.name, b.name);
    return c != 0 ? c < 0 : a.name < b.name;
  });
  return inputs;
}

int Build(const Options& options, const fs::path& out, const std::vector<BuildInput>& inputs) {
  setup::TSetupPackageBuilder builder(options.key);
  int64_t total = 0;
  {
    Progress progress("Adding");
    for (size_t i = 0; i < inputs.size(); ++i) {
      dux::TDUXFileStream file(inputs[i].file.u16string(), dux::FileMode::OpenRead, dux::FileShare::DenyWrite);
      builder.Add(file, inputs[i].name);
      // total sums the sizes of the source files and is printed next to the package's size on
      // disk.
      total += file.Size();
      progress(int64_t(i + 1), int64_t(inputs.size()));
    }
  }
  {
    Progress progress("Compressing");
    builder.Commit(out.u16string(), options.level, [&](int64_t done, int64_t all) { progress(done, all); });
  }
  std::printf("%s: %zu files, %lld bytes, package %lld bytes\n", PathU8(out).c_str(), inputs.size(), (long long)total,
              (long long)fs::file_size(out));
  return 0;
}

int List(const Options& options, const fs::path& package) {
  const auto reader = Open(options, package);
  const auto& table = reader->FileTable();
  int64_t total = 0;
  std::printf("%14s %14s  %s\n", "Offset", "Size", "Name");
  // Every table entry is listed in table order, duplicates included; the total sums their stored
  // sizes.
  for (int i = 0; i < table.Count(); ++i) {
    const auto& item = table.Items(i);
    std::printf("%14lld %14lld  %s\n", (long long)item.Offset, (long long)item.Size, U8(item.Name).c_str());
    total += item.Size;
  }
  std::printf("%d files, %lld bytes\n", table.Count(), (long long)total);
  return 0;
}

int Extract(const Options& options, const fs::path& package, const std::vector<dux::String>& names,
            const fs::path& outDir) {
  // Names given on the command line are resolved first, so a missing name fails before the output
  // folder is created.
  const auto reader = Open(options, package);
  // Named entries land under their stored names, whatever the case they were asked for in.
  std::vector<dux::String> todo;
  for (const dux::String& name : names) {
    const setup::TSetupPackageFileTableItem* item = nullptr;
    if (!reader->FileTable().Find(name, item))
      throw dux::EFOpenError(dux::Format(u"No entry \"%s\" in the package", {name}));
    todo.push_back(item->Name);
  }
  fs::create_directories(outDir);
  // The root is canonical so that it compares correctly with the canonical parent paths checked in
  // ExtractEntry.
  const fs::path root = fs::canonical(outDir);
  // With no names given, every name is extracted once, from its first entry.
  if (names.empty())
    for (const auto* item : FirstOfEachName(reader->FileTable())) todo.push_back(item->Name);
  // Every name is checked before anything is written, so that a hostile package leaves no trace.
  for (const dux::String& name : todo) TargetOf(name, root);
  Progress progress("Extracting");
  for (size_t i = 0; i < todo.size(); ++i) {
    ExtractEntry(*reader, todo[i], root);
    progress(int64_t(i + 1), int64_t(todo.size()));
  }
  return 0;
}

int Verify(const Options& options, const fs::path& package) {
  const auto reader = Open(options, package);
  const auto& table = reader->FileTable();
  // The files' bytes end where the table begins.
  const std::string& data = reader->Data().Bytes();
  // The last 4 bytes hold the table size as a little-endian int32. With 1000 bytes of data and a
  // 96-byte table, contentsEnd is 1000 - 4 - 96 = 900.
  const auto tableSize = setup::LoadLE<int32_t>(reinterpret_cast<const uint8_t*>(data.data()) + data.size() - 4);
  const int64_t contentsEnd = int64_t(data.size()) - 4 - tableSize;
  int64_t total = 0;
  for (int i = 0; i < table.Count(); ++i) {
    const auto& item = table.Items(i);
    // Checking Size against contentsEnd - Offset avoids overflowing Offset + Size. With
    // contentsEnd 900, an entry at offset 850 of size 60 fails, because 60 > 50.
    if (item.Offset < 0 || item.Size < 0 || item.Offset > contentsEnd || item.Size > contentsEnd - item.Offset)
      throw setup::ESetupPackageReadError();
    total += item.Size;
  }
  std::printf("%s: OK, %d files, %lld bytes\n", PathU8(package).c_str(), table.Count(), (long long)total);
  return 0;
}

int Cat(const Options& options, const fs::path& package, dux::StringView name) {
  const auto reader = Open(options, package);
  std::unique_ptr<dux::TDUXMemoryStream> stream;
  if (!reader->Extract(name, stream)) throw dux::EFOpenError(dux::Format(u"No entry \"%s\" in the package", {name}));
  // Binary mode keeps entry bytes from being changed by newline translation; a short write or a
  // failed flush throws.
  dux::SetBinaryMode(stdout);
  const std::string& bytes = stream->Bytes();
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0)
    throw dux::EWriteError(u"Cannot write to the standard output");
  return 0;
}

}  // namespace vornpack
