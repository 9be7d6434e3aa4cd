/*
 * Implements TDUXHashMD5 on Windows with a CryptoAPI provider and hash handle held in State, whose
 * destructor releases the hash and then the provider.
 */
#include <windows.h>
// After windows.h, which it needs (WIN32_LEAN_AND_MEAN leaves it out).
#include <wincrypt.h>

#include "dux/md5.h"
#include "dux/win/os_error.h"

namespace dux {

struct TDUXHashMD5::State {
  HCRYPTPROV provider = 0;
  HCRYPTHASH hash = 0;
  ~State() {
    if (hash) CryptDestroyHash(hash);
    if (provider) CryptReleaseContext(provider, 0);
  }
};

// If a step below throws, the already built state_ is still destroyed, so State releases whatever
// had been acquired.
TDUXHashMD5::TDUXHashMD5() : state_(std::make_unique<State>()) {
  // CRYPT_VERIFYCONTEXT asks for no key container, since hashing needs no keys.
  if (!CryptAcquireContextW(&state_->provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT))
    win::RaiseLastOSError(u"CryptAcquireContext");
  if (!CryptCreateHash(state_->provider, CALG_MD5, 0, 0, &state_->hash)) win::RaiseLastOSError(u"CryptCreateHash");
}

TDUXHashMD5::~TDUXHashMD5() = default;

void TDUXHashMD5::Update(const void* data, size_t size) {
  const auto* bytes = static_cast<const BYTE*>(data);
  while (size > 0) {
    // CryptHashData takes a DWORD length, so large inputs go in chunks of at most 2^30 bytes; 3
    // GiB goes as three 1 GiB calls.
    const DWORD n = DWORD(size < (1u << 30) ? size : (1u << 30));
    if (!CryptHashData(state_->hash, bytes, n, 0)) win::RaiseLastOSError(u"CryptHashData");
    bytes += n;
    size -= n;
  }
}

TDUXMD5Digest TDUXHashMD5::Final() {
  TDUXMD5Digest digest{};
  // size tells CryptGetHashParam that the buffer holds 16 bytes.
  DWORD size = DWORD(digest.size());
  if (!CryptGetHashParam(state_->hash, HP_HASHVAL, digest.data(), &size, 0))
    win::RaiseLastOSError(u"CryptGetHashParam");
  return digest;
}

}  // namespace dux
