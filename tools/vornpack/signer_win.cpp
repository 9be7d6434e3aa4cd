/*
 * On Windows signing is refused at once: every call raises EInvalidOperation.
 */
#include "dux/exception.h"
#include "tools/vornpack/signer.h"

namespace vornpack {

void SignProgram(const SignOptions&, const std::filesystem::path&, const std::filesystem::path&) {
  throw dux::EInvalidOperation(u"--sign works on Linux, where osslsigncode signs the programs");
}

}  // namespace vornpack
