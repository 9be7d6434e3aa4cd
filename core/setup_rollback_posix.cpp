#include <cstdio>
#include <ctime>
#include <filesystem>

#include "core/setup_rollback.h"
#include "dux/file_system.h"

namespace setup {

// Natively there is no registry, no COM server and no program to run: only files move.
TRollbackPlatform MachineRollbackPlatform() {
  TRollbackPlatform platform;
  platform.MoveFile = [](const String& from, const String& to) {
    if (std::rename(dux::ToUtf8(from).c_str(), dux::ToUtf8(to).c_str()) == 0) return true;
    // Another volume: a copy, then the original goes.
    return dux::CopyFileReplacing(from, to) && dux::RemoveFile(from);
  };
  platform.SaveKey = [](const String&) { return String(u"-"); };
  platform.RestoreKey = [](const String&, const String&) {};
  platform.RegisterServer = [](const String&) {};
  platform.RunProgram = [](const String&) {};
  // No access lists here: the record's lines alone decide whether it is undone.
  platform.CreateRecordFolder = [](const String& folder) { return dux::ForceDirectories(folder); };
  platform.Access = [](const String& path) {
    TRecordAccess access;
    access.Link = dux::IsLink(path);
    return access;
  };
  platform.LocalTimeText = [] {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H-%M-%S", &local);
    return dux::FromUtf8(text);
  };
  return platform;
}

}  // namespace setup
