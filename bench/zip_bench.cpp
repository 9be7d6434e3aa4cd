// Writes a zip of a folder with TDUXZipWriter, as the installer backs up an installation; bench/zip.sh
// times it against Info-ZIP's `zip -6`.
//   zip_bench DIR OUT.zip    prints files=N and bytes=B (the files' total size)
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "dux/zip_writer.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: zip_bench DIR OUT.zip\n", stderr);
    return 2;
  }
  try {
    const fs::path dir = argv[1];
    std::vector<fs::path> files;
    for (const auto& item : fs::recursive_directory_iterator(dir))
      if (item.is_regular_file()) files.push_back(item.path());
    std::sort(files.begin(), files.end());
    dux::TDUXZipWriter zip(fs::path(argv[2]).u16string());
    long long bytes = 0;
    for (const fs::path& file : files) {
      zip.AddFile(file.u16string(), file.lexically_relative(dir).u16string());
      bytes += (long long)fs::file_size(file);
    }
    zip.Close();
    std::printf("files=%zu\nbytes=%lld\n", files.size(), bytes);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zip_bench: %s\n", e.what());
    return 1;
  }
}
