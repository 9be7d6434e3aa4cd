#include "package/lzma_stream.h"

#include <LzmaDec.h>
#include <LzmaEnc.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <memory>
#include <vector>

#include "dux/format.h"

namespace setup {
namespace {

constexpr size_t kBufferSize = 65536;
constexpr SizeT kFirstDictionaryBlock = 1 << 16;

// What the codec's callbacks work on. A stream's own exception is parked here while the C codec
// unwinds through its error path, and raised again once it has returned.
struct TLZMAStreams {
  const TPreprocessor* DestPreprocessor = nullptr;
  dux::TDUXStream* DestStream = nullptr;
  const TPreprocessor* SourcePreprocessor = nullptr;
  dux::TDUXStream* SourceStream = nullptr;
  std::exception_ptr Failure;
};

struct InStream {
  ISeqInStream vt;
  TLZMAStreams* streams;
};

struct OutStream {
  ISeqOutStream vt;
  TLZMAStreams* streams;
};

SRes ReadCallback(void* p, void* buf, size_t* size) {
  TLZMAStreams& s = *static_cast<InStream*>(p)->streams;
  try {
    *size = s.SourceStream->Read(buf, *size);
    if (*size != 0 && s.SourcePreprocessor && *s.SourcePreprocessor) (*s.SourcePreprocessor)(buf, int64_t(*size));
    return SZ_OK;
  } catch (...) {
    s.Failure = std::current_exception();
    *size = 0;
    return SZ_ERROR_READ;
  }
}

size_t WriteCallback(void* p, const void* buf, size_t size) {
  TLZMAStreams& s = *static_cast<OutStream*>(p)->streams;
  try {
    // In place, as the encoder never reads back bytes it has flushed.
    if (s.DestPreprocessor && *s.DestPreprocessor) (*s.DestPreprocessor)(const_cast<void*>(buf), int64_t(size));
    return s.DestStream->Write(buf, size);
  } catch (...) {
    s.Failure = std::current_exception();
    return 0;
  }
}

void* AllocZeroed(void*, size_t size) { return std::calloc(size, 1); }
void FreeMemory(void*, void* address) { std::free(address); }
ISzAlloc kAlloc = {&AllocZeroed, &FreeMemory};

[[noreturn]] void RaiseLzmaError(SRes status) {
  throw dux::EInvalidOperation(dux::Format(u"LZMA Error (%d)", {int(status)}));
}

void RaiseIfFailed(const TLZMAStreams& streams, SRes status, bool dataErrorIsFine) {
  if (streams.Failure) std::rethrow_exception(streams.Failure);
  if (status != SZ_OK && !(dataErrorIsFine && status == SZ_ERROR_DATA)) RaiseLzmaError(status);
}

CLzmaEncProps EncoderProps(int32_t level) {
  if (level < 0) level = 5;
  CLzmaEncProps p;
  LzmaEncProps_Init(&p);
  p.level = std::min(level, 9);
  p.dictSize = level <= 5 ? UInt32(1) << (2 * level + 14) : level == 6 ? UInt32(32) << 20 : UInt32(64) << 20;
  p.lc = 3;
  p.lp = 0;
  p.pb = 2;
  p.algo = level >= 5 ? 1 : 0;
  p.fb = level >= 7 ? 64 : 32;
  p.btMode = p.algo;
  p.numHashBytes = 4;
  p.mc = UInt32(p.fb / 2 + 16) >> (p.btMode ? 0 : 1);
  p.writeEndMark = 0;
  p.numThreads = 1;
  return p;
}

struct EncoderDeleter {
  void operator()(void* p) const { LzmaEnc_Destroy(p, &kAlloc, &kAlloc); }
};

// The decoder's model, and its dictionary, which grows as output is produced: before the first wrap every
// distance stays below the bytes produced so far, so a larger copy of the same bytes serves the decoder
// unchanged. A stream that claims a large dictionary thus costs only what it really decodes.
class Decoder {
 public:
  Decoder() { LzmaDec_Construct(&state_); }
  ~Decoder() {
    LzmaDec_FreeProbs(&state_, &kAlloc);
    std::free(state_.dic);
  }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  SRes Init(const Byte (&props)[LZMA_PROPS_SIZE], uint64_t unpackedSize) {
    const SRes res = LzmaDec_AllocateProbs(&state_, props, LZMA_PROPS_SIZE, &kAlloc);
    if (res != SZ_OK) return res;
    // Never more than the output needs: with fewer bytes than the dictionary the buffer does not wrap.
    fullSize_ = std::max<SizeT>(kMinDictionary, SizeT(std::min<uint64_t>(state_.prop.dicSize, unpackedSize)));
    LzmaDec_Init(&state_);
    return Resize(std::min(fullSize_, kFirstDictionaryBlock));
  }

  // Makes room at dicPos: grows the dictionary while it is smaller than its full size, else wraps.
  SRes MakeRoom() {
    if (state_.dicPos < state_.dicBufSize) return SZ_OK;
    if (state_.dicBufSize < fullSize_) return Resize(std::min(fullSize_, state_.dicBufSize * 2));
    state_.dicPos = 0;
    return SZ_OK;
  }

  CLzmaDec& State() { return state_; }

 private:
  static constexpr SizeT kMinDictionary = 1 << 12;

  SRes Resize(SizeT size) {
    void* grown = std::realloc(state_.dic, size);
    if (!grown) return SZ_ERROR_MEM;
    state_.dic = static_cast<Byte*>(grown);
    state_.dicBufSize = size;
    return SZ_OK;
  }

  CLzmaDec state_;
  SizeT fullSize_ = 0;
};

// Reads exactly the five property bytes; a source that ends first is a data error.
SRes ReadProperties(InStream& in, Byte (&props)[LZMA_PROPS_SIZE]) {
  size_t got = 0;
  while (got < LZMA_PROPS_SIZE) {
    size_t n = LZMA_PROPS_SIZE - got;
    if (ReadCallback(&in, props + got, &n) != SZ_OK) return SZ_ERROR_READ;
    if (n == 0) return SZ_ERROR_DATA;
    got += n;
  }
  return props[0] >= 9 * 5 * 5 ? SZ_ERROR_UNSUPPORTED : SZ_OK;
}

SRes Decode(InStream& in, OutStream& out, uint64_t owed) {
  Byte props[LZMA_PROPS_SIZE];
  SRes res = ReadProperties(in, props);
  if (res != SZ_OK) return res;
  Decoder decoder;
  if ((res = decoder.Init(props, owed)) != SZ_OK) return res;
  CLzmaDec& d = decoder.State();
  std::vector<Byte> input(kBufferSize);
  size_t inPos = 0, inSize = 0;
  while (owed > 0) {
    if (inPos == inSize) {
      inSize = input.size();
      inPos = 0;
      if (ReadCallback(&in, input.data(), &inSize) != SZ_OK) return SZ_ERROR_READ;
    }
    if ((res = decoder.MakeRoom()) != SZ_OK) return res;
    const SizeT start = d.dicPos;
    const auto chunk = SizeT(std::min<uint64_t>({kBufferSize, owed, d.dicBufSize - start}));
    // The stream must end exactly where the owed bytes end.
    const ELzmaFinishMode mode = chunk == owed ? LZMA_FINISH_END : LZMA_FINISH_ANY;
    SizeT consumed = inSize - inPos;
    ELzmaStatus status;
    res = LzmaDec_DecodeToDic(&d, start + chunk, input.data() + inPos, &consumed, mode, &status);
    inPos += consumed;
    const SizeT produced = d.dicPos - start;
    if (produced != 0 && WriteCallback(&out, d.dic + start, produced) != produced) return SZ_ERROR_WRITE;
    owed -= produced;
    if (res != SZ_OK) return res;
    if (consumed == 0 && produced == 0) return SZ_ERROR_DATA;
  }
  return SZ_OK;
}

// Decodes into a buffer that holds the whole output, which then is the decoder's dictionary too: no
// second copy of the last 64 MiB, and nothing to copy out. Sets `produced` also when it fails midway.
SRes DecodeInto(InStream& in, Byte* out, size_t size, size_t& produced) {
  produced = 0;
  Byte props[LZMA_PROPS_SIZE];
  SRes res = ReadProperties(in, props);
  if (res != SZ_OK) return res;
  CLzmaDec d;
  LzmaDec_Construct(&d);
  if ((res = LzmaDec_AllocateProbs(&d, props, LZMA_PROPS_SIZE, &kAlloc)) != SZ_OK) return res;
  const std::unique_ptr<CLzmaDec, void (*)(CLzmaDec*)> probs(&d, [](CLzmaDec* p) { LzmaDec_FreeProbs(p, &kAlloc); });
  d.dic = out;
  d.dicBufSize = size;
  LzmaDec_Init(&d);
  std::vector<Byte> input(kBufferSize);
  size_t inPos = 0, inSize = 0;
  while (d.dicPos < size) {
    if (inPos == inSize) {
      inSize = input.size();
      inPos = 0;
      if (ReadCallback(&in, input.data(), &inSize) != SZ_OK) return SZ_ERROR_READ;
    }
    const SizeT start = d.dicPos;
    SizeT consumed = inSize - inPos;
    ELzmaStatus status;
    // The stream must end exactly where the output ends.
    res = LzmaDec_DecodeToDic(&d, size, input.data() + inPos, &consumed, LZMA_FINISH_END, &status);
    inPos += consumed;
    produced = d.dicPos;
    if (res != SZ_OK) return res;
    if (consumed == 0 && d.dicPos == start) return SZ_ERROR_DATA;
  }
  return SZ_OK;
}

}  // namespace

void LzmaCompressStream(dux::TDUXStream& source, dux::TDUXStream& dest, int32_t level,
                        const TPreprocessor& destPreprocessor) {
  TLZMAStreams streams;
  streams.DestPreprocessor = &destPreprocessor;
  streams.DestStream = &dest;
  streams.SourceStream = &source;
  InStream in{{&ReadCallback}, &streams};
  OutStream out{{&WriteCallback}, &streams};

  SRes res = SZ_OK;
  {
    std::unique_ptr<void, EncoderDeleter> encoder(LzmaEnc_Create(&kAlloc));
    if (!encoder) res = SZ_ERROR_MEM;
    if (res == SZ_OK) {
      const CLzmaEncProps props = EncoderProps(level);
      res = LzmaEnc_SetProps(encoder.get(), &props);
    }
    Byte header[LZMA_PROPS_SIZE];
    SizeT headerSize = sizeof header;
    if (res == SZ_OK) res = LzmaEnc_WriteProperties(encoder.get(), header, &headerSize);
    if (res == SZ_OK && WriteCallback(&out, header, headerSize) != headerSize) res = SZ_ERROR_WRITE;
    if (res == SZ_OK) res = LzmaEnc_Encode(encoder.get(), &out.vt, &in.vt, nullptr, &kAlloc, &kAlloc);
  }
  RaiseIfFailed(streams, res, false);
}

void LzmaDecompressStream(dux::TDUXStream& source, dux::TDUXStream& dest, uint64_t unpackedSize,
                          const TPreprocessor& sourcePreprocessor) {
  TLZMAStreams streams;
  streams.DestStream = &dest;
  streams.SourcePreprocessor = &sourcePreprocessor;
  streams.SourceStream = &source;
  InStream in{{&ReadCallback}, &streams};
  OutStream out{{&WriteCallback}, &streams};
  const SRes res = Decode(in, out, unpackedSize);
  // A data error means the stream ended early or is malformed; the caller's size and checksum tell.
  RaiseIfFailed(streams, res, true);
}

}  // namespace setup

namespace setup {

size_t LzmaDecompressInto(dux::TDUXStream& source, void* out, size_t size, const TPreprocessor& sourcePreprocessor) {
  TLZMAStreams streams;
  streams.SourcePreprocessor = &sourcePreprocessor;
  streams.SourceStream = &source;
  InStream in{{&ReadCallback}, &streams};
  size_t produced = 0;
  const SRes res = DecodeInto(in, static_cast<Byte*>(out), size, produced);
  RaiseIfFailed(streams, res, true);
  return produced;
}

}  // namespace setup
