// Authenticode signing for vornpack release, through osslsigncode (a Debian package) on the build machine.
#pragma once

#include <filesystem>
#include <string>

namespace vornpack {

struct SignOptions {
  std::filesystem::path certificate;  // PEM: the certificate (and its chain)
  std::filesystem::path key;          // PEM: its private key
  std::string timestamp;              // an RFC 3161 time-stamp server's URL, or empty
};

// Signs the program `in` into `out` (SHA-256). Raises dux::EInvalidOperation with osslsigncode's own words
// when it fails or cannot be started.
void SignProgram(const SignOptions& options, const std::filesystem::path& in, const std::filesystem::path& out);

}  // namespace vornpack
