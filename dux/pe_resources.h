// The resources of a 64-bit Windows program (PE32+), read and rewritten without Windows: the release tool
// puts the packages and the version into the prebuilt Setup.exe on Linux, and the installer writes
// Uninstall.exe without the product package. Both need the same bytes on every run, so the rewritten
// program carries no time stamps, its resources come in one fixed order, and its checksum is recomputed.
//
// Rewriting replaces the resource section in place; the only sections allowed after it are base
// relocations (".reloc", as the GNU linker places them), which move with the section's new end.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "dux/exception.h"
#include "dux/text.h"

namespace dux {

DUX_DECLARE_EXCEPTION(EPeImageError, Exception);

// A resource type or name: a number, or a text (kept in upper case, as the system looks names up).
class TPeResourceId {
 public:
  TPeResourceId(uint16_t id) : id_(id) {}                                   // NOLINT: ids and names mix freely in calls
  TPeResourceId(StringView name);                                           // NOLINT
  TPeResourceId(const char16_t* name) : TPeResourceId(StringView(name)) {}  // NOLINT

  bool IsName() const { return !name_.empty(); }
  uint16_t Id() const { return id_; }
  const String& Name() const { return name_; }
  // Names first, ordered by code unit, then numbers: the order the system's binary search expects.
  bool operator<(const TPeResourceId& other) const;
  bool operator==(const TPeResourceId& other) const { return id_ == other.id_ && name_ == other.name_; }

 private:
  uint16_t id_ = 0;
  String name_;
};

constexpr uint16_t kRtIcon = 3;
constexpr uint16_t kRtRcData = 10;
constexpr uint16_t kRtGroupIcon = 14;
constexpr uint16_t kRtVersion = 16;
constexpr uint16_t kRtManifest = 24;
constexpr uint16_t kLangEnglishUS = 1033;

class TPeResources {
 public:
  // Reads the resource tree of the image (the whole file's bytes), which must outlive this object: the
  // resources that stay are not copied. Raises EPeImageError for anything but a well-formed PE32+ image,
  // and for a signed one unless `dropSignature`: then its certificate table (at the end of the file) is
  // left out and Save writes an unsigned program.
  explicit TPeResources(std::string_view image, bool dropSignature = false);

  // The bytes of a resource; false when the image has none of that type, name and language.
  bool Find(const TPeResourceId& type, const TPeResourceId& name, uint16_t language, std::string_view& data) const;
  // Adds or replaces one resource.
  void Set(const TPeResourceId& type, const TPeResourceId& name, uint16_t language, std::string data);
  // Removes a resource in every language; false when there was none.
  bool Remove(const TPeResourceId& type, const TPeResourceId& name);

  // The whole program with the resources as they are now: time stamps zero, checksum recomputed.
  std::string Save() const;

 private:
  using Data = std::variant<std::string_view, std::string>;
  using Languages = std::map<uint16_t, Data>;
  using Names = std::map<TPeResourceId, Languages>;
  using Tree = std::map<TPeResourceId, Names>;

  void ReadTree(uint32_t sectionOffset, uint32_t sectionRva, uint32_t sectionSize);
  std::string BuildSection(uint32_t sectionRva) const;

  std::string_view image_;  // without a dropped certificate table
  bool signatureDropped_ = false;
  Tree tree_;
};

// An Authenticode signature made for a program that another program derives (the uninstaller, which the
// installer writes as itself without the product package): the signed program is the unsigned one with
// its checksum and certificate directory set and the certificate table appended, so the record holds just
// those and the size and CRC-32 of the unsigned bytes it fits.
//
// Record (little-endian): unsigned size (4), its CRC-32 (4), checksum (4), certificate table offset (4)
// and size (4), then the bytes that follow the unsigned program.
//
// True when the image's certificate directory names a signature.
bool IsSignedImage(std::string_view image);
// The record of `signedImage`, which must be `unsignedImage` signed; raises EPeImageError otherwise.
std::string MakeSignatureRecord(std::string_view unsignedImage, std::string_view signedImage);
// Turns `image` into the signed program of the record; false (image unchanged) when the record was not
// made for these bytes.
bool ApplySignatureRecord(std::string& image, std::string_view record);

}  // namespace dux
