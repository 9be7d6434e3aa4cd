// TSetupExtractHelper: puts one file of the packages on disk. The session owns one for the whole run;
// actions reach it through TSetupPersistent::ExtractFile and ForceDir (worker thread).
//
// A target that cannot be created (typically in use by a running program) is compared with the
// packaged bytes by MD5 and left alone when equal; otherwise it is renamed to "<target>.bak" and
// created again, and when that still fails the user is asked on the main thread: Retry tries again,
// Abort fails the run with "Common"/"E1", Ignore leaves the old file where it is.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>

#include "core/setup_session.h"
#include "core/setup_system.h"
#include "dux/buffered_stream.h"
#include "dux/format.h"
#include "dux/stream.h"
#include "dux/text.h"

namespace setup {

class TSetupScriptFile;

class TSetupExtractHelper {
 public:
  static constexpr size_t kCopyBufferSize = 1024 * 1024;

  // `session` outlives the helper.
  explicit TSetupExtractHelper(ISetupSession& session) : session_(session) {}

  // Unpacks the script entry: the target is Resources().ExpandPath(entry.Name), its folder is created,
  // the source is the package file entry.GetValue() (product package first). Returns the target path.
  // Every failure becomes EInstallerInstallError "<target>\r\n<reason>"; a file already written stays.
  dux::String ExtractFile(const TSetupScriptFile& entry);

  // Creates the folder and its missing parents (an empty path does nothing). Raises
  // EInstallerInstallError with "Common"/"E3" formatted with the folder.
  void ForceDir(const dux::String& folder);

  // Opens the target for writing (created anew or truncated, no sharing, 256 KiB buffer): true with the
  // stream in `target_stream`. False when the file on disk stays as it is: its bytes equal the source's
  // from the source's position, or the user chose Ignore. Raises EInstallerInstallError "Common"/"E1"
  // on Abort, and the file error when a locked target cannot even be read for the comparison.
  bool CreateTargetStream(const dux::String& target, dux::TDUXStream& source,
                          std::unique_ptr<dux::TDUXBufferedStream>& target_stream);

  // The "Common" text of the key formatted with the arguments.
  dux::String FormatText(dux::StringView key, std::initializer_list<dux::FormatArg> args) const;

 private:
  using Clock = std::chrono::steady_clock;
  // The user's answer; in a silent run nobody's: Retry after a pause until `deadline`, then Abort.
  TSetupFileInUseAnswer AskFileInUse(const dux::String& target, Clock::time_point deadline);

  ISetupSession& session_;
};

// --- Platform pieces (Windows API in the Windows build, the C library natively) -------------------

// The system's question about a locked target (main thread).
TSetupFileInUseAnswer SystemFileInUseQuestion(const dux::String& text);

}  // namespace setup
