/*
 * Implements the INI document: sections hold their lines, and the document adds lookup, loading,
 * saving and change notification around them. Every change goes through Changed, which sets
 * modified_ and notifies OnChanged unless updateCount_ is above zero. Loading wraps its work in an
 * update and resets modified_ afterwards, so a fresh load counts as unchanged. GetSection is the
 * one lookup that reads and writes use; it caches its last hit in lastFound_, which Clear and
 * EraseSection reset because it points into sections_.
 */
#include "dux/ini_file.h"

#include "dux/buffered_stream.h"
#include "dux/case_map.h"
#include "dux/file_system.h"
#include "dux/format.h"
#include "dux/memory_stream.h"

namespace dux {

TDUXIniFile::TDUXIniFile() = default;

TDUXIniFile::TDUXIniFile(const String& fileName, bool autoSave) : autoSave_(autoSave), fileName_(fileName) {
  TDUXIniFile::AfterConstruction();
}

TDUXIniFile::TDUXIniFile(DeferLoad, const String& fileName, bool autoSave) : autoSave_(autoSave), fileName_(fileName) {}

TDUXIniFile::~TDUXIniFile() { AutoSaveNow(); }

void TDUXIniFile::AfterConstruction() {
  if (!fileName_.empty()) LoadFromFile(fileName_);
}

void TDUXIniFile::AutoSaveNow() noexcept {
  if (!autoSave_) return;
  // Cleared before saving so that a derived destructor's call and this class's own destructor do
  // not both write.
  autoSave_ = false;
  try {
    UpdateFile();
  } catch (...) {
    // A destructor cannot report; callers that must know use UpdateFile themselves.
  }
}

void TDUXIniFile::SetFileName(const String& fileName) {
  if (SameText(fileName, fileName_)) return;
  fileName_ = fileName;
  Changed();
}

void TDUXIniFile::Changed() {
  modified_ = true;
  if (updateCount_ == 0 && OnChanged) OnChanged(*this);
}

void TDUXIniFile::EndUpdate() {
  // The guard keeps an unmatched EndUpdate from taking the count below zero.
  if (updateCount_ > 0 && --updateCount_ == 0) Changed();
}

void TDUXIniFile::Clear() {
  UnderUpdate(*this, [&] {
    lastFound_ = nullptr;
    sections_.clear();
    Changed();
  });
}

TDUXIniFileSection* TDUXIniFile::GetSection(StringView name, bool create) {
  // A repeated lookup of the same section skips the hashing and the scan.
  if (!sections_.empty() && lastFound_ && SameText(lastFound_->Name(), name)) return lastFound_;
  const uint32_t hash = IniNameHash(name);
  for (const auto& section : sections_) {
    // The hash rejects most sections cheaply; SameText confirms the match, since different names
    // can share a hash.
    if (section->NameHash() == hash && SameText(section->Name(), name)) {
      lastFound_ = section.get();
      return lastFound_;
    }
  }
  if (!create) return nullptr;
  auto section = std::make_unique<TDUXIniFileSection>(String(name));
  // Each section reports its own line edits through this callback, so an edit inside a section
  // also sets Modified.
  section->OnSectionChanged = [this] { Changed(); };
  sections_.push_back(std::move(section));
  return sections_.back().get();
}

bool TDUXIniFile::ValueExists(StringView section, StringView key) {
  TDUXIniFileSection* s = GetSection(section, false);
  return s && s->FindKey(key) >= 0;
}

bool TDUXIniFile::SectionExists(StringView section) { return GetSection(section, false) != nullptr; }

TDUXIniFileSection& TDUXIniFile::Sections(int32_t index) const {
  if (index < 0 || index >= SectionCount()) throw EListError(Format(u"List index out of bounds (%d)", {index}));
  return *sections_[size_t(index)];
}

void TDUXIniFile::ReadKeys(StringView section, TDUXStringList& list) {
  TDUXIniFileSection* s = GetSection(section, false);
  if (!s) return;
  for (int32_t i = 0; i < s->Count(); ++i) {
    String key = s->Names(i);
    if (!key.empty()) list.Add(std::move(key));
  }
}

String TDUXIniFile::ReadSectionText(StringView section) {
  TDUXIniFileSection* s = GetSection(section, false);
  return s ? s->Text() : String();
}

void TDUXIniFile::WriteSectionText(StringView section, StringView text) { GetSection(section, true)->SetText(text); }

bool TDUXIniFile::DeleteKey(StringView section, StringView key) {
  TDUXIniFileSection* s = GetSection(section, false);
  return s && s->DeleteKey(key);
}

bool TDUXIniFile::EraseSection(StringView section) {
  TDUXIniFileSection* s = GetSection(section, false);
  if (!s) return false;
  // Reset before erasing, because the erase destroys the section and would leave the cache
  // dangling.
  if (lastFound_ == s) lastFound_ = nullptr;
  std::erase_if(sections_, [s](const auto& p) { return p.get() == s; });
  Changed();
  return true;
}

void TDUXIniFile::LoadFromFile(const String& fileName) {
  BeginUpdate();
  try {
    // Clear runs inside the outer update, so it notifies nobody; the EndUpdate below sends a
    // single notification.
    Clear();
    std::unique_ptr<TDUXBufferedStream> stream;
    try {
      stream = OpenBufferedFile(fileName, FileMode::OpenRead, FileShare::DenyNone);
    } catch (const EFOpenError&) {
      // A missing or locked file reads as an empty document.
    }
    if (stream) LoadFromStream(*stream);
  } catch (...) {
    // On failure the update is still closed and Modified reset before the error propagates.
    EndUpdate();
    modified_ = false;
    throw;
  }
  EndUpdate();
  modified_ = false;
}

void TDUXIniFile::LoadFromStream(TDUXStream& stream) {
  // The detected encoding is kept so that UpdateFile writes the file back the same way.
  TDUXDecodedText decoded = DecodeText(stream.ReadToEnd());
  encoding_ = decoded.Encoding;
  LoadFromText(decoded.Text);
}

void TDUXIniFile::LoadFromText(StringView text) {
  UnderUpdate(*this, [&] {
    Clear();
    TDUXIniFileSection* current = nullptr;
    size_t pos = 0;
    StringView line;
    while (NextTextLine(text, pos, line)) {
      if (line.empty()) continue;
      if (line.front() == u'[')
        current = GetSection(line.size() >= 2 ? line.substr(1, line.size() - 2) : StringView(), true);
      else if (current)
        current->Add(String(line));
    }
  });
}

String TDUXIniFile::DocumentText() const {
  String text;
  for (const auto& section : sections_) {
    // Sections without lines are skipped, so an empty section does not survive a save and reload.
    if (section->Count() == 0) continue;
    text.append(u"[").append(section->Name()).append(u"]\r\n");
    text.append(section->Text()).append(u"\r\n");
  }
  return text;
}

void TDUXIniFile::SaveToStream(TDUXStream& stream, TDUXEncoding encoding) {
  stream.WriteBytes(EncodeText(DocumentText(), encoding));
}

bool TDUXIniFile::SaveToFile(const String& fileName, TDUXEncoding encoding) {
  ClearFileAttributes(fileName);
  std::unique_ptr<TDUXBufferedStream> stream;
  try {
    stream = OpenBufferedFile(fileName, FileMode::Create, FileShare::DenyWrite);
  } catch (const EFCreateError&) {
    return false;
  }
  SaveToStream(*stream, encoding);
  stream->Flush();
  return true;
}

bool TDUXIniFile::UpdateFile() {
  if (fileName_.empty()) return false;
  if (!modified_) return true;
  // Checked on every save, since a value written after loading may hold characters the ANSI code
  // page lacks.
  if (encoding_ == TDUXEncoding::Ansi && !AnsiCanHold(DocumentText())) encoding_ = TDUXEncoding::Utf16LE;
  if (!SaveToFile(fileName_, encoding_)) return false;
  // Reached only after a successful write; on failure Modified stays true, so a later UpdateFile
  // tries again.
  modified_ = false;
  return true;
}

void TDUXIniFile::Assign(TDUXIniFile* source) {
  if (source == this) return;
  Clear();
  if (!source) return;
  TDUXMemoryStream buffer;
  // The copy round-trips through the written format, so sections of source without lines are not
  // copied.
  source->SaveToStream(buffer, TDUXEncoding::Utf16LE);
  buffer.SetPosition(0);
  LoadFromStream(buffer);
}

void TDUXIniFile::Merge(TDUXIniFile& source, bool overwrite) {
  for (int32_t i = 0; i < source.SectionCount(); ++i) {
    const String name = source.SectionNames(i);
    // A section missing here is copied as whole text, including its lines without '='.
    if (!GetSection(name, false)) {
      WriteSectionText(name, source.ReadSectionText(name));
      continue;
    }
    TDUXStringList keys;
    source.ReadKeys(name, keys);
    for (int32_t k = 0; k < keys.Count(); ++k) {
      const String& key = keys.Strings(k);
      if (!overwrite && ValueExists(name, key)) continue;
      // WriteString adds the first value of a key; a repeated key in source is written again with
      // the same first value.
      WriteString(name, key, source.ReadString(name, key, u""));
    }
  }
}

void TDUXIniFile::Merge(const String& fileName, bool overwrite) {
  // A file that cannot be opened loads as an empty document, so merging it adds nothing.
  TDUXIniFile source(fileName);
  Merge(source, overwrite);
}

}  // namespace dux
