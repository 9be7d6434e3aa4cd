/*
 * Builds relaunch parameters and recognises shell URLs. It also carries the uninstaller copy's
 * exit code to the process that started it, through a file that the copy writes and the starter
 * reads and then deletes.
 */
#include "core/setup_process.h"

#include <optional>

#include "core/exit_codes.h"
#include "dux/case_map.h"
#include "dux/command_line.h"
#include "dux/file_stream.h"
#include "dux/file_system.h"
#include "dux/format.h"
#include "dux/path.h"
#include "dux/text.h"

namespace setup {

bool IsShellUrl(StringView text) {
  if (text.find(u"://") != StringView::npos || text.find(u":\\\\") != StringView::npos) return true;
  constexpr StringView kMailTo = u"mailto:";
  return dux::StartsText(text, kMailTo);
}

String ElevatedParameters(int64_t window, StringView arguments) {
  // The window value is formatted as 64 bits, so 0x7FFF00001234 comes out whole as
  // 140733193392692, and empty arguments leave a trailing space.
  return dux::Format(u"/%s=%d %s", {u"SKIPUAC", static_cast<long long>(window), arguments});
}

String UninstallerParameters(StringView installed_folder, StringView arguments) {
  // Quoted for the C runtime's reading too, so that process viewers and logs see the same folder.
  return dux::Format(u"/%s=%s %s", {u"PATH", dux::QuoteArgument(installed_folder), arguments});
}

void WriteUninstallerResult(const String& folder, int exit_code) {
  try {
    dux::TDUXFileStream file(dux::IncludeTrailingDelimiter(folder) + kUninstallerResultFile, dux::FileMode::Create);
    // The code is written as decimal text in UTF-8, with no line end.
    file.WriteBytes(dux::ToUtf8(dux::IntToStr(exit_code)));
  } catch (const dux::Exception&) {
    // Nothing handed over reads as a failure on the other side.
  }
}

int TakeUninstallerResult(const String& folder) {
  const String file = dux::IncludeTrailingDelimiter(folder) + kUninstallerResultFile;
  std::optional<int> code;
  try {
    dux::TDUXFileStream stream(file, dux::FileMode::OpenRead);
    // The stream closes at the end of this block, before the removal below; text that is not a
    // number leaves code empty.
    code = dux::TryStrToInt(dux::FromUtf8(stream.ReadToEnd()));
  } catch (const dux::Exception&) {
  }
  // The file is removed whatever the read gave, so no later call sees this result again.
  dux::RemoveFile(file);
  return code ? *code : kExitFailed;
}

}  // namespace setup
