#include "core/setup_extract_helper.h"

#include <thread>
#include <vector>

#include "core/setup_changes.h"
#include "core/setup_errors.h"
#include "core/setup_process.h"
#include "core/setup_resources_interface.h"
#include "core/setup_script.h"
#include "dux/case_map.h"
#include "dux/file_system.h"
#include "dux/md5.h"
#include "dux/path.h"

namespace setup {
namespace {

using dux::String;

// New or truncated, read and write, nobody else; null when the system refuses (in use, denied).
std::unique_ptr<dux::TDUXBufferedStream> TryCreateTarget(const String& target) {
  try {
    return dux::OpenBufferedFile(target, dux::FileMode::Create, dux::FileShare::Exclusive);
  } catch (const dux::EFCreateError&) {
    return nullptr;
  }
}

bool SameContent(const String& target, dux::TDUXStream& source) {
  const std::unique_ptr<dux::TDUXBufferedStream> existing =
      dux::OpenBufferedFile(target, dux::FileMode::OpenRead, dux::FileShare::DenyNone);
  return dux::SameText(dux::TDUXHashMD5::HexOfStream(*existing), dux::TDUXHashMD5::HexOfStream(source));
}

// A short write is a full disk or a failing medium: the system's reason says which.
void WriteAll(dux::TDUXStream& target, const char* data, size_t count) {
  if (target.Write(data, count) == count) return;
  const uint32_t code = dux::LastErrorCode();
  String message = u"Stream write error";
  if (code != 0) message += u"\r\n" + dux::SysErrorMessage(code);
  throw dux::EWriteError(message);
}

// The copy's pieces are larger than the write buffer, which would pass them straight through anyway;
// writing them to the file itself lets the last, shorter piece fail with the system's reason too.
void CopyToTarget(dux::TDUXStream& source, dux::TDUXBufferedStream& target) {
  target.Flush();
  dux::TDUXStream& file = target.Inner();
  std::vector<char> buffer(TSetupExtractHelper::kCopyBufferSize);
  for (;;) {
    const size_t n = source.Read(buffer.data(), buffer.size());
    if (n == 0) break;
    WriteAll(file, buffer.data(), n);
  }
}

String MessageOf(const std::exception& error) {
  if (const auto* own = dynamic_cast<const dux::Exception*>(&error)) return own->Message();
  return dux::FromUtf8(error.what());
}

}  // namespace

String TSetupExtractHelper::ExtractFile(const TSetupScriptFile& entry) {
  ISetupResources& resources = session_.Resources();
  const String target = resources.ExpandPath(entry.Name);
  try {
    ForceDir(dux::FolderPart(target));
    const std::unique_ptr<dux::TDUXStream> source = resources.GetStream(entry.GetValue());
    std::unique_ptr<dux::TDUXBufferedStream> stream;
    session_.Changes().BeforeWrite(target);
    if (CreateTargetStream(target, *source, stream)) {
      source->SetPosition(0);
      CopyToTarget(*source, *stream);
    }
  } catch (const std::exception& error) {
    throw EInstallerInstallError(target + u"\r\n" + MessageOf(error));
  }
  return target;
}

void TSetupExtractHelper::ForceDir(const String& folder) {
  if (folder.empty()) return;
  if (session_.Changes().CreateFolder(folder)) return;
  throw EInstallerInstallError(FormatText(u"E3", {folder}));
}

bool TSetupExtractHelper::CreateTargetStream(const String& target, dux::TDUXStream& source,
                                             std::unique_ptr<dux::TDUXBufferedStream>& target_stream) {
  target_stream = TryCreateTarget(target);
  if (target_stream) return true;
  if (SameContent(target, source)) return false;
  // The held file could not be moved aside: a copy of it goes into the record first, and the rename is
  // noted, so that undoing the run puts the old bytes back under the old name.
  TSetupChanges& changes = session_.Changes();
  changes.BeforeChange(target);
  // May fail (the name exists, or the holder forbids it); then the user decides.
  if (changes.Rename(target, target + u".bak")) changes.BeforeCreate(target);
  const Clock::time_point deadline = Clock::now() + session_.System().SilentInUseWait;
  for (;;) {
    target_stream = TryCreateTarget(target);
    if (target_stream) return true;
    switch (AskFileInUse(target, deadline)) {
      case TSetupFileInUseAnswer::Retry: continue;
      case TSetupFileInUseAnswer::Ignore: return false;
      case TSetupFileInUseAnswer::Abort: throw EInstallerInstallError(FormatText(u"E1", {target}));
    }
  }
}

String TSetupExtractHelper::FormatText(dux::StringView key, std::initializer_list<dux::FormatArg> args) const {
  return dux::Format(session_.Resources().GetText(u"Common", key), args);
}

TSetupFileInUseAnswer TSetupExtractHelper::AskFileInUse(const String& target, Clock::time_point deadline) {
  if (session_.HasOption(soSilent)) {
    // An unattended run must never wait for an answer; a program closing may free the file meanwhile.
    if (Clock::now() >= deadline) return TSetupFileInUseAnswer::Abort;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return TSetupFileInUseAnswer::Retry;
  }
  const String text = FormatText(u"QM2", {target});
  TSetupFileInUseAnswer answer = TSetupFileInUseAnswer::Abort;
  session_.Synchronize([&] { answer = session_.System().AskFileInUse(text); });
  return answer;
}

}  // namespace setup
