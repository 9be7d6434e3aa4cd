// TDUXIniFile: the system's INI document. An in-memory, ordered set of named sections, each an ordered
// list of lines kept verbatim (nothing trimmed, unquoted or escaped). Section names and keys compare
// ignoring case (SameText) and are found through cached hashes. Files are read with byte-order-mark
// detection (ANSI without a mark) and written back in the encoding they were read in.
//
// Format as read: lines split at CR, LF, U+2028 (NextTextLine); empty lines are dropped; a line beginning
// with '[' is a header whose name is the line without its first and last character; a repeated header
// continues the first section of that name; other lines belong to the current section (before the first
// header they are dropped). A key is the text before the first '=' of a line.
// As written: the mark, then per section with lines: "[Name]", its lines, an empty line (all CR LF).
//
// Deriving: the public constructors load FileName with this class's LoadFromFile, because a C++ base
// constructor cannot reach a derived override. A class that overrides loading uses the DeferLoad
// constructor and calls AfterConstruction() as the last step of its own constructor. Likewise the
// destructor auto-saves with this class's operations; a class that overrides saving calls
// AutoSaveNow() in its own destructor.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "dux/ini_file_section.h"
#include "dux/rect.h"
#include "dux/stream_loadable.h"
#include "dux/text_encoding.h"

namespace dux {

class TDUXIniFile {
 public:
  // An empty document without a file.
  TDUXIniFile();
  // Loads fileName when it is not empty (a missing file gives an empty document). With autoSave the
  // destructor calls UpdateFile.
  explicit TDUXIniFile(const String& fileName, bool autoSave = false);
  // Saves first when AutoSave is set and the document is modified; never throws.
  virtual ~TDUXIniFile();
  TDUXIniFile(const TDUXIniFile&) = delete;
  TDUXIniFile& operator=(const TDUXIniFile&) = delete;

  bool AutoSave() const { return autoSave_; }
  void SetAutoSave(bool value) { autoSave_ = value; }
  int32_t UpdateCount() const { return updateCount_; }
  // The encoding UpdateFile writes: UTF-16 LE until a load from a stream or file detects another.
  TDUXEncoding Encoding() const { return encoding_; }
  void SetEncoding(TDUXEncoding encoding) { encoding_ = encoding; }
  const String& FileName() const { return fileName_; }
  // A name that differs only in letter case changes nothing; another name is a change (Changed).
  void SetFileName(const String& fileName);
  bool Modified() const { return modified_; }
  void SetModified(bool value) { modified_ = value; }

  // Called on every change outside BeginUpdate/EndUpdate, with the document as sender.
  std::function<void(TDUXIniFile& sender)> OnChanged;

  // Sets Modified; notifies OnChanged unless an update is in progress.
  virtual void Changed();
  // Nestable; the outermost EndUpdate calls Changed even when nothing changed.
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();
  // Removes every section; a change.
  void Clear();

  // The section of that name, created at the end when create is set (creation alone is no change);
  // nullptr when missing and not created.
  TDUXIniFileSection* GetSection(StringView name, bool create);
  virtual bool ValueExists(StringView section, StringView key);
  // A section without lines exists.
  virtual bool SectionExists(StringView section);
  // True when there is no section at all (empty sections count).
  virtual bool IsEmpty() const { return sections_.empty(); }
  int32_t SectionCount() const { return int32_t(sections_.size()); }
  // Index checks raise EListError.
  const String& SectionNames(int32_t index) const { return Sections(index).Name(); }
  TDUXIniFileSection& Sections(int32_t index) const;

  // Appends every non-empty key of the section, in line order, duplicates included.
  void ReadKeys(StringView section, TDUXStringList& list);
  // Every line of the section followed by CR LF; empty when the section is missing.
  String ReadSectionText(StringView section);
  // Creates the section if needed and replaces its lines with those of text.
  void WriteSectionText(StringView section, StringView text);

  // Reads never create anything. ReadValue: true and the text after the first '=' when the key exists.
  virtual bool ReadValue(StringView section, StringView key, String& value);
  // The value when the key exists, even when empty; else defaultValue.
  String ReadString(StringView section, StringView key, StringView defaultValue);
  // A signed 32-bit integer (decimal, '$' or 0x hexadecimal); defaultValue when missing or not one.
  virtual int32_t ReadInteger(StringView section, StringView key, int32_t defaultValue);
  // An integer that is not 0; defaultValue when the value is not an integer ("true" is not).
  bool ReadBool(StringView section, StringView key, bool defaultValue);
  // "left,top,right,bottom"; missing or non-integer parts are 0; defaultValue when the key is missing.
  TDUXRect ReadRect(StringView section, StringView key, const TDUXRect& defaultValue);
  // Hexadecimal text (two digits a byte, either case) decoded into the stream at its position, then the
  // stream is rewound to 0. An odd length or a non-hex digit gives false and truncates the stream back to
  // where it started; a missing key gives false and leaves the stream alone.
  bool ReadStream(StringView section, StringView key, TDUXStream& stream);
  // Decodes as ReadStream and hands a non-empty result to target; false on any failure or exception.
  bool ReadObject(StringView section, StringView key, IDUXStreamLoadable& target);

  // Writes create the section if needed and always end in Changed.
  virtual void WriteString(StringView section, StringView key, StringView value);
  void WriteInteger(StringView section, StringView key, int32_t value);
  // Deletes the key instead when value equals defaultValue.
  void WriteInteger(StringView section, StringView key, int32_t value, int32_t defaultValue);
  void WriteBool(StringView section, StringView key, bool value);
  void WriteBool(StringView section, StringView key, bool value, bool defaultValue);
  void WriteRect(StringView section, StringView key, const TDUXRect& rect);
  // The whole stream as lower-case hexadecimal; an empty stream deletes the key instead.
  void WriteStream(StringView section, StringView key, TDUXStream& stream);
  // Removes the first line of the key (the section stays); false and no change when there is none.
  bool DeleteKey(StringView section, StringView key);
  // Removes the section; false and no change when there is none.
  bool EraseSection(StringView section);

  // Clears, then reads the file if it can be opened (shared for reading and writing). A file that
  // cannot be opened leaves an empty document and raises nothing. Afterwards Modified is false.
  virtual void LoadFromFile(const String& fileName);
  // Reads from the stream's position to its end, detecting the encoding. Leaves Modified true.
  virtual void LoadFromStream(TDUXStream& stream);
  // Replaces the content with the parsed text. Leaves Modified true.
  virtual void LoadFromText(StringView text);
  // Clears a read-only attribute, then replaces the file. False when it cannot be created; write
  // errors after that raise.
  bool SaveToFile(const String& fileName, TDUXEncoding encoding = TDUXEncoding::Utf16LE);
  virtual void SaveToStream(TDUXStream& stream, TDUXEncoding encoding = TDUXEncoding::Utf16LE);
  // Writes FileName in Encoding when modified: false without a FileName or when the file cannot be
  // created, true when written or nothing to write. Text that the ANSI code page cannot hold is written
  // as UTF-16 LE instead (and Encoding follows), so that no character is lost.
  virtual bool UpdateFile();

  // Replaces the content with a copy of source's (nullptr: just clears). Assigning to itself does nothing.
  void Assign(TDUXIniFile* source);
  // Copies source's sections into this one: keys into existing sections (existing keys only with
  // overwrite), whole text for new sections.
  void Merge(TDUXIniFile& source, bool overwrite);
  void Merge(const String& fileName, bool overwrite);

 protected:
  struct DeferLoad {};
  // Stores the settings without loading; the derived constructor calls AfterConstruction at its end.
  TDUXIniFile(DeferLoad, const String& fileName, bool autoSave);
  // Loads FileName through the (virtual) LoadFromFile when it is not empty.
  virtual void AfterConstruction();
  // UpdateFile when AutoSave is set, swallowing every error; clears AutoSave so it runs once.
  void AutoSaveNow() noexcept;

 private:
  // The document in the written format, without the mark.
  String DocumentText() const;

  bool autoSave_ = false;
  int32_t updateCount_ = 0;
  TDUXEncoding encoding_ = TDUXEncoding::Utf16LE;
  String fileName_;
  TDUXIniFileSection* lastFound_ = nullptr;  // not owned
  bool modified_ = false;
  std::vector<std::unique_ptr<TDUXIniFileSection>> sections_;
};

}  // namespace dux
