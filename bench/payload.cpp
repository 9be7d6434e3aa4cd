/*
 * Writes fixed benchmark folders from a seeded generator. Random feeds Noise (incompressible
 * bytes), Code (code-like bytes from a fixed vocabulary) and Text (word lines in key=value or
 * HTML-paragraph form), and Write stores each result, creating its folders first. WritePayload
 * scales per-file megabyte sizes to a target total, while WriteInstallPayload uses fixed byte
 * sizes and counts its files. Each builder draws from one generator in a fixed order, so
 * inserting, removing or reordering an emit changes the bytes of every later file.
 */
#include "bench/payload.h"

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {
namespace {

namespace fs = std::filesystem;

class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {  // splitmix64
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Remainder of one draw, so the result lies in 0..n-1.
  uint32_t Below(uint32_t n) { return uint32_t(Next() % n); }
  // Small indices far more often than large ones, as words and instructions are used.
  uint32_t Skewed(uint32_t n) {
    // When a < b the result is a*a/n, pushed toward zero: n=100, a=30, b=70 gives 9; otherwise b.
    // Either way it stays below n, since a < n.
    const uint32_t a = Below(n), b = Below(n);
    return a < b ? a * a / n : b;
  }

 private:
  uint64_t state_;
};

std::string Noise(Random& r, size_t size) {
  std::string out(size, '\0');
  // Each draw fills 8 bytes, lowest byte first; a size of 10 takes two draws and uses only 2 bytes
  // of the second.
  for (size_t i = 0; i < size; i += 8) {
    const uint64_t v = r.Next();
    for (size_t k = 0; k < 8 && i + k < size; ++k) out[i + k] = char(v >> (8 * k));
  }
  return out;
}

// Machine code stand-in: a skewed vocabulary of short instruction patterns, immediates and addresses from
// a small pool, and int3 padding between functions; it packs about as well as real programs.
std::string Code(Random& r, size_t size) {
  // Built once, from its own seed, so every call and both payloads share the same 1024 words of 2
  // to 7 bytes.
  static const std::vector<std::string> vocabulary = [] {
    Random v(42);
    std::vector<std::string> words;
    for (int i = 0; i < 1024; ++i) words.push_back(Noise(v, 2 + v.Below(6)));
    return words;
  }();
  // Drawn from the caller's generator on each call, so each file gets its own pool of 256
  // four-byte values.
  std::vector<std::string> addresses;
  for (int i = 0; i < 256; ++i) addresses.push_back(Noise(r, 4));
  std::string out;
  out.reserve(size + 64);
  while (out.size() < size) {
    out += vocabulary[r.Skewed(uint32_t(vocabulary.size()))];
    // Rolls 0..11 (12 in 100) add a pooled address, roll 12 adds fresh noise, roll 99 pads to the
    // next 16-byte boundary.
    const uint32_t roll = r.Below(100);
    if (roll < 12) out += addresses[r.Skewed(uint32_t(addresses.size()))];
    if (roll == 12) out += Noise(r, 4);
    // At an exact boundary this still appends 16 bytes, since 16 - 0 is 16.
    if (roll == 99) out.append(16 - out.size() % 16, '\xCC');
  }
  // The loop overshoots by up to one word and its extras; this trims to exactly `size`.
  out.resize(size);
  return out;
}

std::string Text(Random& r, size_t size, bool keyValue) {
  static const std::vector<std::string> words = [] {
    Random v(7);
    std::vector<std::string> list;
    for (int i = 0; i < 3000; ++i) {
      std::string w;
      // Words of 2 to 10 lowercase letters, from their own seed and shared by every call.
      for (uint32_t n = 2 + v.Below(9); n > 0; --n) w += char('a' + v.Below(26));
      list.push_back(w);
    }
    return list;
  }();
  std::string out;
  out.reserve(size + 256);
  int line = 0;
  while (out.size() < size) {
    if (keyValue)
      out += "S" + std::to_string(line % 40) + "K" + std::to_string(line) + "=";
    else
      out += "<p class=\"help\">";
    // Each line carries 4 to 17 words.
    for (uint32_t n = 4 + r.Below(14); n > 0; --n) out += words[r.Skewed(uint32_t(words.size()))] + ' ';
    out += keyValue ? "\r\n" : "</p>\r\n";
    ++line;
  }
  out.resize(size);
  return out;
}

void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  // The deleter closes the file on every path; a failed open or a short write throws.
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.string().c_str(), "wb"), &std::fclose);
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size())
    throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int64_t WritePayload(const fs::path& dir, int64_t targetBytes) {
  // Sizes below are megabytes at a 100 MB target: with targetBytes 50e6, scale is 0.5 and
  // sized(14) is 7,000,000 bytes.
  const double scale = double(targetBytes) / 100e6;
  auto sized = [&](double megabytes) { return size_t(megabytes * 1e6 * scale); };
  Random r(2024);
  int64_t total = 0;
  // Writes one file and adds its length to the returned total.
  auto emit = [&](const fs::path& name, const std::string& bytes) {
    Write(dir / name, bytes);
    total += int64_t(bytes.size());
  };
  emit("VORN.exe", Code(r, sized(14)));
  emit("Elevator.exe", Code(r, sized(0.6)));
  for (int i = 0; i < 24; ++i) emit("Plugins/plugin" + std::to_string(i) + ".dll", Code(r, sized(0.3 + 0.05 * i)));
  for (int i = 0; i < 8; ++i) {
    // Codecs carry large incompressible tables beside their code.
    emit("Codecs/codec" + std::to_string(i) + ".dll", Code(r, sized(1.5)) + Noise(r, sized(0.8)));
  }
  // Each image is the 8-byte PNG signature followed by 0.020 to 0.079 scaled megabytes of noise.
  for (int skin = 0; skin < 6; ++skin)
    for (int i = 0; i < 45; ++i)
      emit("Skins/Skin" + std::to_string(skin) + "/image" + std::to_string(i) + ".png",
           "\x89PNG\r\n\x1a\n" + Noise(r, sized(0.02 + 0.001 * r.Below(60))));
  for (int i = 0; i < 40; ++i) emit("Languages/Language" + std::to_string(i) + ".lng", Text(r, sized(0.15), true));
  for (int i = 0; i < 200; ++i) emit("Help/page" + std::to_string(i) + ".html", Text(r, sized(0.035), false));
  for (int i = 0; i < 4; ++i) emit("Samples/sample" + std::to_string(i) + ".ogg", Noise(r, sized(3.9)));
  for (int i = 0; i < 12; ++i) {
    // Visualisation presets: sparse tables, mostly zeros.
    std::string table(sized(0.4), '\0');
    // Steps of 1 to 40 leave on average one nonzero byte per 20.5.
    for (size_t k = 0; k < table.size(); k += 1 + r.Below(40)) table[k] = char(r.Next());
    emit("Visualizations/preset" + std::to_string(i) + ".dat", table);
  }
  return total;
}

// The installer benchmark's product: 475 files, about 97 MB. Beside programs, plug-ins, codecs, skins,
// help and samples it has translations in locale\<code>\, among them folders whose names begin with "n"
// (nl, nb, nn), which once went astray when "\n" in a path was read as a line break.
int64_t WriteInstallPayload(const fs::path& dir) {
  // Its own seed, so this folder shares no bytes with WritePayload's.
  Random r(475);
  int64_t total = 0;
  int files = 0;
  // Also counts files, which the final Docs loop uses to know when to stop.
  auto emit = [&](const fs::path& name, const std::string& bytes) {
    Write(dir / name, bytes);
    total += int64_t(bytes.size());
    ++files;
  };
  emit("VornCore.dll", Code(r, 14000000));
  for (int i = 0; i < 24; ++i) emit("Plugins/plugin" + std::to_string(i) + ".dll", Code(r, 300000 + 50000 * size_t(i)));
  for (int i = 0; i < 8; ++i) emit("Codecs/codec" + std::to_string(i) + ".dll", Code(r, 1500000) + Noise(r, 800000));
  for (int skin = 0; skin < 4; ++skin)
    for (int i = 0; i < 40; ++i)
      emit("Skins/Skin" + std::to_string(skin) + "/image" + std::to_string(i) + ".png",
           "\x89PNG\r\n\x1a\n" + Noise(r, 20000 + 1000 * r.Below(60)));
  // Thirty locales with three files each: 90 files.
  static const char* const kLocales[] = {"ar", "bg", "ca", "cs", "da", "de", "el", "es", "et", "fi",
                                         "fr", "he", "hr", "hu", "it", "ja", "ko", "lt", "lv", "nb",
                                         "nl", "nn", "pl", "pt", "ro", "ru", "sk", "sv", "tr", "zh"};
  for (const char* locale : kLocales) {
    const fs::path folder = fs::path("locale") / locale;
    emit(folder / "LC_MESSAGES" / "vorn.mo", Text(r, 150000, true));
    emit(folder / "help.html", Text(r, 120000, false));
    emit(folder / "keys.ini", Text(r, 30000, true));
  }
  for (int i = 0; i < 150; ++i) emit("Help/page" + std::to_string(i) + ".html", Text(r, 35000, false));
  for (int i = 0; i < 4; ++i) emit("Samples/sample" + std::to_string(i) + ".ogg", Noise(r, 3900000));
  for (int i = 0; i < 12; ++i) {
    std::string table(400000, '\0');
    for (size_t k = 0; k < table.size(); k += 1 + r.Below(40)) table[k] = char(r.Next());
    emit("Visualizations/preset" + std::to_string(i) + ".dat", table);
  }
  // The root's small files bring the count to 475 (VORN.exe and Elevator.exe come from the build).
  for (int i = 0; files < 473; ++i) emit("Docs/note" + std::to_string(i) + ".txt", Text(r, 20000, false));
  // The fixed groups make 449 files (1 + 24 + 8 + 160 + 90 + 150 + 4 + 12), so the Docs loop adds
  // 24 notes; if those groups ever reached 473, it would add none.
  return total;
}

}  // namespace bench
