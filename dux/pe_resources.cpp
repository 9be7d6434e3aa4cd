/*
 * Parses the resource section of a 64-bit PE image into a tree of type, name and language leading
 * to byte blocks, lets callers find, set and remove entries, and writes a new image with a rebuilt
 * section. Headers checks the layout both in the constructor and in Save, which moves the .reloc
 * sections behind the resources and fixes sizes, directories and the checksum. A certificate table
 * that ends the file can be dropped on load. A signature record keeps what signing added to an
 * unsigned image, so it can be reapplied to the same bytes.
 */
#include "dux/pe_resources.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

#include "dux/case_map.h"
#include "dux/crc32.h"

namespace dux {
namespace {

// Offsets of the PE32+ headers that a rewrite reads or changes.
constexpr size_t kCoffTimeStamp = 4;
constexpr size_t kCoffSymbolTable = 8;
constexpr size_t kCoffOptionalSize = 16;
// From here the offsets count from the optional header; the ones above count from the COFF header.
constexpr size_t kOptInitializedData = 8;
constexpr size_t kOptSectionAlignment = 32;
constexpr size_t kOptFileAlignment = 36;
constexpr size_t kOptSizeOfImage = 56;
constexpr size_t kOptCheckSum = 64;
constexpr size_t kOptDirectoryCount = 108;
constexpr size_t kOptDirectories = 112;
constexpr size_t kSectionHeaderSize = 40;
// Field offsets inside one 40-byte section header.
constexpr size_t kSecVirtualSize = 8, kSecVirtualAddress = 12, kSecRawSize = 16, kSecRawPointer = 20;
// Data-directory indices of the resource, certificate and base-relocation tables.
constexpr uint32_t kDirResources = 2, kDirSecurity = 4, kDirBaseReloc = 5;
constexpr uint32_t kHighBit = 0x80000000u;
// Caps each directory's entry count, so a corrupt count cannot make the reader walk a huge table.
constexpr int kMaxEntriesPerDirectory = 4096;

// Every format problem ends in an EPeImageError whose text adds the reason.
[[noreturn]] void Fail(const char* what) {
  throw EPeImageError(u"Not a program whose resources can be changed: " + FromUtf8(what));
}

uint32_t Get32(std::string_view b, size_t at) {
  // Written as at > size || size - at < 4, so the test cannot overflow; with size 10 and at 8 it
  // fails, since only 2 bytes remain.
  if (at > b.size() || b.size() - at < 4) Fail("the file ends inside a header");
  const auto* p = reinterpret_cast<const uint8_t*>(b.data() + at);
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t Get16(std::string_view b, size_t at) {
  if (at > b.size() || b.size() - at < 2) Fail("the file ends inside a header");
  const auto* p = reinterpret_cast<const uint8_t*>(b.data() + at);
  return uint16_t(p[0] | p[1] << 8);
}

// Put32 and Put16 write little-endian and check no bounds.
void Put32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char(uint8_t(v >> (8 * i)));
}

void Put16(std::string& b, size_t at, uint16_t v) {
  b[at] = char(uint8_t(v));
  b[at + 1] = char(uint8_t(v >> 8));
}

// Rounds up to a multiple of the alignment: AlignUp(1000, 512) = 1024; Headers refuses an
// alignment of 0.
uint32_t AlignUp(uint32_t value, uint32_t alignment) { return (value + alignment - 1) / alignment * alignment; }

struct Section {
  size_t header;  // offset of its 40-byte header
  std::string name;
  // rawPointer and rawSize are file offsets and sizes; virtualAddress and virtualSize are in
  // memory.
  uint32_t virtualSize, virtualAddress, rawSize, rawPointer;
};

// Where the headers are and what they say; checked once, used by reading and writing alike.
struct Headers {
  size_t coff = 0, optional = 0;
  uint32_t fileAlignment = 0, sectionAlignment = 0;
  std::vector<Section> sections;
  size_t resources = 0;  // index of the section holding the resource directory

  // Without signedImage an image with a certificate table is refused, since changing it would
  // invalidate the signature.
  explicit Headers(std::string_view image, bool signedImage = false) {
    if (image.size() < 0x40 || image.substr(0, 2) != "MZ") Fail("no MZ header");
    // The 32-bit value at 0x3C is the offset of the PE signature.
    const size_t pe = Get32(image, 0x3C);
    if (Get32(image, pe) != 0x00004550) Fail("no PE signature");
    coff = pe + 4;
    // The COFF header is 20 bytes long, and the optional header follows it.
    optional = coff + 20;
    if (Get16(image, optional) != 0x20B) Fail("not a 64-bit program");
    if (Get32(image, coff + kCoffSymbolTable) != 0) Fail("it still carries symbols (strip it)");
    fileAlignment = Get32(image, optional + kOptFileAlignment);
    sectionAlignment = Get32(image, optional + kOptSectionAlignment);
    if (fileAlignment == 0 || sectionAlignment == 0) Fail("no alignment");
    // Indices 2, 4 and 5 are read and written later, so at least six directories must exist.
    if (Get32(image, optional + kOptDirectoryCount) <= kDirBaseReloc) Fail("too few data directories");
    if (!signedImage && Directory(image, kDirSecurity).second != 0) Fail("it is signed (sign it after the change)");
    const uint16_t count = Get16(image, coff + 2);
    const size_t table = optional + Get16(image, coff + kCoffOptionalSize);
    for (size_t i = 0; i < count; ++i) {
      const size_t h = table + i * kSectionHeaderSize;
      // Reads the header's last field, so a cut-off section table fails here rather than later.
      Get32(image, h + 36);
      std::string name(image.substr(h, 8));
      // Names are NUL-padded to 8 bytes; a full 8-byte name has no NUL and is kept whole.
      name.resize(std::min(name.find('\0'), name.size()));
      Section s{h,
                std::move(name),
                Get32(image, h + kSecVirtualSize),
                Get32(image, h + kSecVirtualAddress),
                Get32(image, h + kSecRawSize),
                Get32(image, h + kSecRawPointer)};
      // Summed in 64 bits, so pointer plus size cannot wrap.
      if (uint64_t(s.rawPointer) + s.rawSize > image.size()) Fail("a section lies beyond the end of the file");
      sections.push_back(std::move(s));
    }
    const uint32_t rva = Directory(image, kDirResources).first;
    const auto it = std::find_if(sections.begin(), sections.end(), [&](const Section& s) {
      // Finds the section whose raw bytes hold the directory's address; an address of 0 matches
      // nothing.
      return rva != 0 && rva >= s.virtualAddress && rva - s.virtualAddress < s.rawSize;
    });
    // The directory must start exactly where its section does, because Save replaces that section
    // from its first byte.
    if (it == sections.end() || it->virtualAddress != rva) Fail("no resource section");
    resources = size_t(it - sections.begin());
    // Only .reloc sections may follow, since Save moves the sections after the resources when
    // their size changes.
    for (size_t i = resources + 1; i < sections.size(); ++i) {
      if (sections[i].name != ".reloc") Fail("a section other than .reloc follows the resources");
    }
  }

  std::pair<uint32_t, uint32_t> Directory(std::string_view image, uint32_t index) const {
    // Each data directory is 8 bytes: an address, then a size.
    const size_t at = optional + kOptDirectories + 8 * index;
    return {Get32(image, at), Get32(image, at + 4)};
  }
};

// The PE checksum: 16-bit one's-complement sum of the file without its checksum field, plus the length.
uint32_t PeChecksum(std::string_view image, size_t checksumField) {
  uint64_t sum = 0;
  for (size_t i = 0; i < image.size(); i += 2) {
    // Skips the two 16-bit words of the checksum field itself.
    if (i == checksumField || i == checksumField + 2) continue;
    uint32_t word = uint8_t(image[i]);
    // An odd final byte counts as a word with a zero high byte.
    if (i + 1 < image.size()) word |= uint32_t(uint8_t(image[i + 1])) << 8;
    sum += word;
    // Folding the carry after each add keeps the sum small: 0xFFFF + 0x0002 = 0x10001 folds to
    // 0x0002.
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  sum = (sum & 0xFFFF) + (sum >> 16);
  // The file length is added after the final fold.
  return uint32_t(sum + image.size());
}

// Writes directories breadth first, then the data entries, the names and the data, as resource compilers do.
class SectionWriter {
 public:
  explicit SectionWriter(uint32_t rva) : rva_(rva) {}

  // A directory is a 16-byte header with the named and numbered counts at 12 and 14, followed by
  // 8-byte entries; returns the header's offset.
  size_t Directory(size_t named, size_t numbered) {
    const size_t at = Grow(16 + 8 * (named + numbered));
    Put16(out_, at + 12, uint16_t(named));
    Put16(out_, at + 14, uint16_t(numbered));
    return at;
  }
  // Each entry holds a name word and, at +4, a target word.
  void Name(size_t slot, uint32_t name) { Put32(out_, slot, name); }
  void Target(size_t slot, uint32_t target) { Put32(out_, slot + 4, target); }
  size_t DataEntry() { return Grow(16); }
  // Writes a length-prefixed UTF-16 name and returns its offset with the high bit set, which marks
  // a named entry.
  uint32_t String(const dux::String& name) {
    const size_t at = Grow(2 + 2 * name.size());
    Put16(out_, at, uint16_t(name.size()));
    for (size_t i = 0; i < name.size(); ++i) Put16(out_, at + 2 + 2 * i, uint16_t(name[i]));
    return uint32_t(at) | kHighBit;
  }
  // Data is 8-aligned, and its entry gets the RVA of section plus offset: section RVA 0x5000 and
  // offset 0x1A0 give 0x51A0.
  void Data(size_t entry, std::string_view bytes) {
    Align(8);
    Put32(out_, entry, rva_ + uint32_t(out_.size()));
    Put32(out_, entry + 4, uint32_t(bytes.size()));
    out_.append(bytes);
  }
  // Rounds the output size up to a multiple of n with zero bytes.
  void Align(size_t n) { out_.resize((out_.size() + n - 1) / n * n, '\0'); }
  std::string Take() { return std::move(out_); }

 private:
  size_t Grow(size_t n) {
    const size_t at = out_.size();
    out_.resize(at + n, '\0');
    return at;
  }
  // Only data entries carry RVAs; directory targets and name offsets stay section-relative.
  uint32_t rva_;
  std::string out_;
};

}  // namespace

// Names are stored upper-cased, so lookups ignore case; the limit of 65535 comes from the 16-bit
// length written before each name.
TPeResourceId::TPeResourceId(StringView name) : name_(UpperCase(name)) {
  if (name_.empty() || name_.size() > 0xFFFF) throw EPeImageError(u"A resource name must have 1 to 65535 characters");
}

bool TPeResourceId::operator<(const TPeResourceId& other) const {
  // Named ids sort before numbered ones, so map order puts named entries first, as each directory
  // needs.
  if (IsName() != other.IsName()) return IsName();
  return IsName() ? name_ < other.name_ : id_ < other.id_;
}

TPeResources::TPeResources(std::string_view image, bool dropSignature) : image_(image) {
  const Headers h(image, dropSignature);
  if (dropSignature) {
    const auto [offset, size] = h.Directory(image, kDirSecurity);
    // The table's offset is a file offset, and Authenticode puts it last.
    if (size != 0 && (uint64_t(offset) + size != image.size() || offset < h.sections.back().rawPointer))
      Fail("its certificate table is not at the end of the file");
    // image_ ends where the table starts; Save later zeroes the directory entry that still points
    // there.
    if (size != 0) image_ = image.substr(0, offset);
    signatureDropped_ = size != 0;
  }
  const Section& s = h.sections[h.resources];
  // Reads the smaller of raw and virtual size, with a virtual size of 0 taken as 1; raw 0x1000 and
  // virtual 0x2F8 read 0x2F8 bytes.
  ReadTree(s.rawPointer, s.virtualAddress, std::min(s.rawSize, std::max(s.virtualSize, 1u)));
}

void TPeResources::ReadTree(uint32_t sectionOffset, uint32_t sectionRva, uint32_t sectionSize) {
  // Tree offsets are relative to this view, and Get16 and Get32 on it fail at any offset past its
  // end.
  const std::string_view section = image_.substr(sectionOffset, sectionSize);
  // Walks one directory: dir must carry the high bit of a subdirectory, and each entry goes to
  // each as an id plus its target word.
  const auto entries = [&](uint32_t dir, auto&& each) {
    if (dir & kHighBit)
      dir &= ~kHighBit;
    else
      Fail("a resource directory entry is not a directory");
    const int count = Get16(section, dir + 12) + Get16(section, dir + 14);
    if (count > kMaxEntriesPerDirectory) Fail("a resource directory is too large");
    for (int i = 0; i < count; ++i) {
      const size_t at = dir + 16 + 8 * size_t(i);
      const uint32_t name = Get32(section, at);
      if (!(name & kHighBit)) {
        each(TPeResourceId(uint16_t(name)), Get32(section, at + 4));
        continue;
      }
      // A named entry's low 31 bits point at a 16-bit length followed by that many UTF-16 units.
      const size_t length = Get16(section, name & ~kHighBit);
      String text(length, u'\0');
      for (size_t c = 0; c < length; ++c) text[c] = char16_t(Get16(section, (name & ~kHighBit) + 2 + 2 * c));
      each(TPeResourceId(text), Get32(section, at + 4));
    }
  };
  // The root is passed as kHighBit: a directory at section offset 0.
  entries(kHighBit, [&](const TPeResourceId& type, uint32_t typeDir) {
    entries(typeDir, [&](const TPeResourceId& name, uint32_t nameDir) {
      entries(nameDir, [&](const TPeResourceId& lang, uint32_t dataEntry) {
        // The third level must be numbered languages whose targets are data entries, not deeper
        // directories.
        if (lang.IsName() || (dataEntry & kHighBit)) Fail("a resource is nested too deeply");
        const uint32_t rva = Get32(section, dataEntry), size = Get32(section, dataEntry + 4);
        // Data entries hold RVAs; the section's RVA is subtracted to get an offset in the view,
        // and the tests run in an order where no subtraction can wrap.
        if (rva < sectionRva || rva - sectionRva > section.size() || size > section.size() - (rva - sectionRva))
          Fail("a resource's data lies outside the resource section");
        // A repeated type, name and language keeps the last one read.
        tree_[type][name][lang.Id()] = section.substr(rva - sectionRva, size);
      });
    });
  });
}

bool TPeResources::Find(const TPeResourceId& type, const TPeResourceId& name, uint16_t language,
                        std::string_view& data) const {
  const auto t = tree_.find(type);
  if (t == tree_.end()) return false;
  const auto n = t->second.find(name);
  if (n == t->second.end()) return false;
  const auto l = n->second.find(language);
  if (l == n->second.end()) return false;
  // A leaf is either bytes read from the image or data given to Set; both are read as a view.
  data = std::visit([](const auto& d) { return std::string_view(d); }, l->second);
  return true;
}

void TPeResources::Set(const TPeResourceId& type, const TPeResourceId& name, uint16_t language, std::string data) {
  // Creates the type and name levels as needed and overwrites an existing language.
  tree_[type][name][language] = std::move(data);
}

bool TPeResources::Remove(const TPeResourceId& type, const TPeResourceId& name) {
  const auto t = tree_.find(type);
  // Removes the name with all its languages, and an emptied type goes too, so no empty directory
  // is written.
  if (t == tree_.end() || t->second.erase(name) == 0) return false;
  if (t->second.empty()) tree_.erase(t);
  return true;
}

std::string TPeResources::BuildSection(uint32_t sectionRva) const {
  SectionWriter w(sectionRva);
  // Counts the named entries to split the header's counts; the language level has uint16_t keys,
  // which are never named.
  const auto directory = [&](const auto& map) {
    const auto named = size_t(std::count_if(map.begin(), map.end(), [](const auto& kv) {
      if constexpr (std::is_same_v<std::decay_t<decltype(kv.first)>, uint16_t>)
        return false;
      else
        return kv.first.IsName();
    }));
    return w.Directory(named, map.size() - named);
  };
  // Directories level by level; an entry's name and target are filled in once they have offsets.
  std::vector<std::pair<size_t, const TPeResourceId*>> ids;
  std::vector<std::pair<size_t, const Names*>> typeSlots;
  // All type directories' headers are written before any name directory, and all name directories
  // before any language directory, so each level's entry slots are known when the next level gets
  // its offsets.
  const size_t root = directory(tree_);
  for (const auto& [type, names] : tree_) {
    // Slots follow the 16-byte header in map order: the third type lands at root + 16 + 16.
    const size_t slot = root + 16 + 8 * typeSlots.size();
    ids.push_back({slot, &type});
    typeSlots.push_back({slot, &names});
  }
  std::vector<std::pair<size_t, const Languages*>> nameSlots;
  for (const auto& [slot, names] : typeSlots) {
    const size_t dir = directory(*names);
    // The high bit on a target marks a subdirectory.
    w.Target(slot, uint32_t(dir) | kHighBit);
    size_t j = 0;
    for (const auto& [name, languages] : *names) {
      ids.push_back({dir + 16 + 8 * j, &name});
      nameSlots.push_back({dir + 16 + 8 * j++, &languages});
    }
  }
  std::vector<std::pair<size_t, const Data*>> leaves;
  for (const auto& [slot, languages] : nameSlots) {
    const size_t dir = directory(*languages);
    w.Target(slot, uint32_t(dir) | kHighBit);
    size_t k = 0;
    for (const auto& [language, data] : *languages) {
      // Language ids are numbers, so they are written at once.
      w.Name(dir + 16 + 8 * k, language);
      leaves.push_back({dir + 16 + 8 * k++, &data});
    }
  }
  std::vector<std::pair<size_t, const Data*>> entries;
  for (const auto& [slot, data] : leaves) {
    const size_t entry = w.DataEntry();
    // A target without the high bit marks a leaf's data entry.
    w.Target(slot, uint32_t(entry));
    entries.push_back({entry, data});
  }
  // Name strings come after every data entry, and their offsets are section-relative.
  for (const auto& [slot, id] : ids) w.Name(slot, id->IsName() ? w.String(id->Name()) : id->Id());
  // The data comes last, each block 8-aligned.
  for (const auto& [entry, data] : entries)
    w.Data(entry, std::visit([](const auto& d) { return std::string_view(d); }, *data));
  w.Align(8);
  return w.Take();
}

std::string TPeResources::Save() const {
  // The headers are checked again on image_, which after a dropped signature no longer holds the
  // table.
  const Headers h(image_, signatureDropped_);
  const Section& r = h.sections[h.resources];
  const std::string section = BuildSection(r.virtualAddress);
  const auto virtualSize = uint32_t(section.size());
  // A 0x2F8-byte section with file alignment 0x200 gets raw size 0x400, padded with 0x108 zero
  // bytes.
  const uint32_t rawSize = AlignUp(virtualSize, h.fileAlignment);
  // Everything before the resource section is copied; its headers are patched in place below.
  std::string out(image_.substr(0, r.rawPointer));
  out += section;
  out.resize(out.size() + (rawSize - virtualSize), '\0');
  Put32(out, r.header + kSecVirtualSize, virtualSize);
  Put32(out, r.header + kSecRawSize, rawSize);

  // The relocations after the resources move with their new end.
  uint32_t relocRva = h.Directory(image_, kDirBaseReloc).first;
  // The following sections start at the first section-aligned address after the new resources.
  uint32_t nextRva = AlignUp(r.virtualAddress + virtualSize, h.sectionAlignment);
  size_t end = size_t(r.rawPointer) + r.rawSize;
  for (size_t i = h.resources + 1; i < h.sections.size(); ++i) {
    const Section& s = h.sections[i];
    if (s.rawPointer < r.rawPointer + r.rawSize) Fail("the relocations lie before the resources in the file");
    // An RVA inside this section keeps its offset from the section's start at the section's new
    // place.
    if (relocRva >= s.virtualAddress && relocRva - s.virtualAddress < std::max(s.virtualSize, s.rawSize))
      relocRva = relocRva - s.virtualAddress + nextRva;
    Put32(out, s.header + kSecVirtualAddress, nextRva);
    // A section without raw bytes keeps a file pointer of 0.
    Put32(out, s.header + kSecRawPointer, s.rawSize == 0 ? 0 : uint32_t(out.size()));
    out += image_.substr(s.rawPointer, s.rawSize);
    end = std::max(end, size_t(s.rawPointer) + s.rawSize);
    // Each moved section takes its virtual size, at least 1, rounded up to the alignment: RVA
    // 0x6000, size 0x20 and alignment 0x1000 give 0x7000 next.
    nextRva = AlignUp(nextRva + std::max(s.virtualSize, 1u), h.sectionAlignment);
  }
  // Bytes past the end of the last section's raw data are appended unchanged.
  out += image_.substr(std::min(end, image_.size()));  // whatever follows the sections stays

  // SizeOfImage becomes the end of the last section in memory.
  Put32(out, h.optional + kOptSizeOfImage, nextRva);
  // The initialized-data size changes by the difference in the resource section's raw size.
  Put32(out, h.optional + kOptInitializedData, Get32(out, h.optional + kOptInitializedData) + rawSize - r.rawSize);
  Put32(out, h.optional + kOptDirectories + 8 * kDirResources, r.virtualAddress);
  Put32(out, h.optional + kOptDirectories + 8 * kDirResources + 4, virtualSize);
  Put32(out, h.optional + kOptDirectories + 8 * kDirBaseReloc, relocRva);
  // A zero time stamp makes the output depend only on the input.
  Put32(out, h.coff + kCoffTimeStamp, 0);
  // Clears the certificate directory, which after a dropped signature still points at the removed
  // table.
  Put32(out, h.optional + kOptDirectories + 8 * kDirSecurity, 0);
  Put32(out, h.optional + kOptDirectories + 8 * kDirSecurity + 4, 0);
  // The checksum is computed last, over the otherwise finished image, skipping its own field.
  Put32(out, h.optional + kOptCheckSum, PeChecksum(out, h.optional + kOptCheckSum));
  return out;
}

namespace {

// The record header holds five 32-bit values: the unsigned size, its CRC32, and the signed
// checksum plus certificate directory offset and size.
constexpr size_t kRecordHeader = 20;

// Where the checksum and the certificate directory of an image lie.
std::pair<size_t, size_t> SignatureFields(std::string_view image) {
  // Signed images are accepted, since both signed and unsigned inputs pass through here.
  const Headers h(image, true);
  return {h.optional + kOptCheckSum, h.optional + kOptDirectories + 8 * kDirSecurity};
}

}  // namespace

bool IsSignedImage(std::string_view image) {
  const Headers h(image, true);
  return h.Directory(image, kDirSecurity).second != 0;
}

// Keeps what signing added to an unsigned image, so that ApplySignatureRecord can rebuild the
// signed file from the same unsigned bytes.
std::string MakeSignatureRecord(std::string_view unsignedImage, std::string_view signedImage) {
  const auto [checksum, directory] = SignatureFields(unsignedImage);
  if (signedImage.size() <= unsignedImage.size())
    throw EPeImageError(u"The signed program is not longer than the unsigned one");
  std::string expected(signedImage.substr(0, unsignedImage.size()));
  // The three fields that signing changes are copied from the unsigned image, so any other
  // difference fails the comparison.
  for (size_t at : {checksum, directory, directory + 4}) expected.replace(at, 4, unsignedImage.substr(at, 4));
  if (expected != unsignedImage)
    throw EPeImageError(u"The signed program differs from the unsigned one in more than its signature");
  std::string record(kRecordHeader, '\0');
  Put32(record, 0, uint32_t(unsignedImage.size()));
  Put32(record, 4, TDUXHashCRC32::HashOf(unsignedImage.data(), unsignedImage.size()));
  Put32(record, 8, Get32(signedImage, checksum));
  Put32(record, 12, Get32(signedImage, directory));
  Put32(record, 16, Get32(signedImage, directory + 4));
  // The bytes that signing appended follow the header.
  record.append(signedImage.substr(unsignedImage.size()));
  return record;
}

bool ApplySignatureRecord(std::string& image, std::string_view record) {
  // Size and CRC32 must match the image the record was made from; otherwise the image is left
  // untouched and false returned.
  if (record.size() < kRecordHeader || Get32(record, 0) != image.size() ||
      Get32(record, 4) != TDUXHashCRC32::HashOf(image.data(), image.size()))
    return false;
  const auto [checksum, directory] = SignatureFields(image);
  Put32(image, checksum, Get32(record, 8));
  Put32(image, directory, Get32(record, 12));
  Put32(image, directory + 4, Get32(record, 16));
  // Restores the appended signature bytes after the three patched header fields.
  image.append(record.substr(kRecordHeader));
  return true;
}

}  // namespace dux
