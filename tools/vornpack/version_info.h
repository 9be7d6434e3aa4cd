// The version resource (VS_VERSIONINFO) that Explorer shows for Setup.exe, built from the install script's
// settings so that a release needs no resource compiler.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "dux/text.h"

namespace vornpack {

struct VersionInfo {
  dux::String productName;     // ProductName
  dux::String publisher;       // Publisher, shown as the company
  dux::String productVersion;  // ProductVersion, the version as people read it ("5.40")
  dux::String versionNumber;   // ProductVersionNo, up to four numbers ("5.40.0.5402"); else ProductVersion
};

// Up to four dot-separated numbers of 0 to 65535; missing ones are 0. Raises EConvertError otherwise.
std::array<uint16_t, 4> ParseVersionNumber(dux::StringView text);

// The resource's bytes: fixed file and product version, US English string table, translation 0409/1200.
std::string BuildVersionResource(const VersionInfo& info);

}  // namespace vornpack
