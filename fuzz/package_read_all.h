// What both package fuzz targets do with a package: open it and extract every entry, where every failure
// must be one of the library's exceptions (a crash, hang or huge allocation is the finding).
#pragma once

#include <memory>
#include <string>

#include "dux/memory_stream.h"
#include "package/package.h"

inline void ReadAllEntries(const std::string& package) {
  dux::TDUXMemoryStream source(package);
  try {
    setup::TSetupPackageReader reader(source);
    const setup::TSetupPackageFileTable& table = reader.FileTable();
    for (int i = 0; i < table.Count(); ++i) {
      std::unique_ptr<dux::TDUXMemoryStream> stream;
      try {
        reader.Extract(table.Items(i).Name, stream);
      } catch (const dux::EReadError&) {
      }
    }
  } catch (const dux::Exception&) {
  }
}
