// Elevator.exe of the sample release: VORN's registration program, which the installer runs elevated
// from the program folder. It registers VORN.exe of its own folder with Windows and removes it again:
//
//   /REG=L1   the application: App Paths\VORN.exe and Classes\Applications\VORN.exe
//   /REG=D1   the default-programs entry: Software\VORN\Capabilities and RegisteredApplications\VORN
//   /REG=R1   the ProgIDs VORN.<ext> of the media types
//   /REG=R2   the associations: VORN.<ext> in each type's OpenWithProgids, and as the type's default only
//             where nobody else chose one (no UserChoice, no other default)
//   /REG=M1   the context-menu verb "Play with VORN" of those types (SystemFileAssociations)
//   /REG_UI   opens the system's default-apps settings and records in Software\VORN that it was asked
//   /REG=U    removes exactly what the others write, and nothing of other programs
//
// Everything lies below HKEY_LOCAL_MACHINE\Software. Exit code 0 when every switch did its work, 1 when a
// registry write failed, 2 for a switch it does not know (then it does nothing).
#include <shlobj.h>
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct MediaType {
  const wchar_t* extension;
  const wchar_t* description;
  const wchar_t* icon;  // in the program folder
};
constexpr MediaType kTypes[] = {
    {L".vrn", L"VORN Video", L"Icons\\video.ico"},
    {L".vrna", L"VORN Audio", L"Icons\\audio.ico"},
    {L".mka", L"Matroska Audio", L"Icons\\audio.ico"},
};

constexpr wchar_t kAppPaths[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\VORN.exe";
constexpr wchar_t kApplication[] = L"Software\\Classes\\Applications\\VORN.exe";
constexpr wchar_t kProductKey[] = L"Software\\VORN";
constexpr wchar_t kCapabilities[] = L"Software\\VORN\\Capabilities";
constexpr wchar_t kRegisteredApplications[] = L"Software\\RegisteredApplications";
constexpr wchar_t kClasses[] = L"Software\\Classes\\";
constexpr wchar_t kSystemAssociations[] = L"Software\\Classes\\SystemFileAssociations\\";
constexpr wchar_t kVerb[] = L"VORN.Play";
constexpr wchar_t kUserChoices[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\";
constexpr wchar_t kDefaultAppsValue[] = L"DefaultAppsSettings";

std::wstring ProgId(const MediaType& type) { return std::wstring(L"VORN") + type.extension; }

struct KeyCloser {
  void operator()(HKEY key) const { RegCloseKey(key); }
};
using Key = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

Key OpenKey(HKEY root, const std::wstring& path, REGSAM access) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, access | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) return nullptr;
  return Key(key);
}

bool ReadString(HKEY root, const std::wstring& path, const wchar_t* name, std::wstring& value) {
  Key key = OpenKey(root, path, KEY_QUERY_VALUE);
  DWORD type = 0, size = 0;
  if (!key || RegQueryValueExW(key.get(), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ))
    return false;
  std::vector<wchar_t> data(size / sizeof(wchar_t) + 1, L'\0');
  if (RegQueryValueExW(key.get(), name, nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS)
    return false;
  value = data.data();
  return true;
}

bool KeyExists(HKEY root, const std::wstring& path) { return OpenKey(root, path, KEY_READ) != nullptr; }

// Every change goes through one writer, which remembers whether any failed.
class Registry {
 public:
  bool Failed() const { return failed_; }

  void Write(const std::wstring& path, const wchar_t* name, const std::wstring& value) {
    Set(path, name, REG_SZ, value.c_str(), DWORD((value.size() + 1) * sizeof(wchar_t)));
  }
  // A value without data, as OpenWithProgids and SupportedTypes list their entries.
  void WriteEmpty(const std::wstring& path, const wchar_t* name) { Set(path, name, REG_NONE, nullptr, 0); }

  static void DeleteTree(const std::wstring& path) { RegDeleteTreeW(HKEY_LOCAL_MACHINE, path.c_str()); }
  static void DeleteValue(const std::wstring& path, const wchar_t* name) {
    if (Key key = OpenKey(HKEY_LOCAL_MACHINE, path, KEY_SET_VALUE)) RegDeleteValueW(key.get(), name);
  }
  // Removes the key when nothing is left in it, so that keys that were there before stay.
  static void DeleteIfEmpty(const std::wstring& path) {
    Key key = OpenKey(HKEY_LOCAL_MACHINE, path, KEY_QUERY_VALUE);
    DWORD subkeys = 0, values = 0;
    if (!key || RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                                 nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      return;
    key.reset();
    if (subkeys == 0 && values == 0) RegDeleteKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), KEY_WOW64_64KEY, 0);
  }

 private:
  void Set(const std::wstring& path, const wchar_t* name, DWORD type, const void* data, DWORD size) {
    HKEY raw = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &raw,
                        nullptr) != ERROR_SUCCESS) {
      failed_ = true;
      return;
    }
    Key key(raw);
    if (RegSetValueExW(key.get(), name, 0, type, static_cast<const BYTE*>(data), size) != ERROR_SUCCESS) failed_ = true;
  }

  bool failed_ = false;
};

struct Program {
  std::wstring folder;  // with a trailing backslash
  std::wstring exe;     // folder + VORN.exe
  std::wstring OpenCommand() const { return L"\"" + exe + L"\" \"%1\""; }
  std::wstring Icon() const { return exe + L",0"; }
};

Program ThisProgram() {
  std::vector<wchar_t> buffer(MAX_PATH);
  DWORD n;
  while ((n = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()))) >= buffer.size())
    buffer.resize(buffer.size() * 2);
  std::wstring path(buffer.data(), n);
  Program program;
  program.folder = path.substr(0, path.find_last_of(L'\\') + 1);
  program.exe = program.folder + L"VORN.exe";
  return program;
}

void RegisterApplication(Registry& reg, const Program& program) {
  reg.Write(kAppPaths, nullptr, program.exe);
  reg.Write(kAppPaths, L"Path", program.folder);
  reg.Write(kApplication, L"FriendlyAppName", L"VORN");
  reg.Write(std::wstring(kApplication) + L"\\DefaultIcon", nullptr, program.Icon());
  reg.Write(std::wstring(kApplication) + L"\\shell\\open\\command", nullptr, program.OpenCommand());
  for (const MediaType& type : kTypes) reg.WriteEmpty(std::wstring(kApplication) + L"\\SupportedTypes", type.extension);
}

void RegisterDefaultPrograms(Registry& reg, const Program& program) {
  reg.Write(kCapabilities, L"ApplicationName", L"VORN");
  reg.Write(kCapabilities, L"ApplicationDescription", L"VORN Media Player");
  reg.Write(kCapabilities, L"ApplicationIcon", program.Icon());
  for (const MediaType& type : kTypes)
    reg.Write(std::wstring(kCapabilities) + L"\\FileAssociations", type.extension, ProgId(type));
  reg.Write(kRegisteredApplications, L"VORN", kCapabilities);
}

void RegisterProgIds(Registry& reg, const Program& program) {
  for (const MediaType& type : kTypes) {
    const std::wstring key = kClasses + ProgId(type);
    reg.Write(key, nullptr, type.description);
    reg.Write(key + L"\\DefaultIcon", nullptr, program.folder + type.icon);
    reg.Write(key + L"\\shell\\open\\command", nullptr, program.OpenCommand());
  }
}

// The user's own choice in Explorer ("Open with", "Always use this app"), which Windows keeps per user.
bool UserChose(const MediaType& type) {
  return KeyExists(HKEY_CURRENT_USER, kUserChoices + std::wstring(type.extension) + L"\\UserChoice");
}

// Offers VORN for every type, and makes it the default only of a type that has none yet (or VORN's
// already): a choice of the user or of another program stays, also on a second run.
void Associate(Registry& reg) {
  for (const MediaType& type : kTypes) {
    const std::wstring key = kClasses + std::wstring(type.extension);
    reg.WriteEmpty(key + L"\\OpenWithProgids", ProgId(type).c_str());
    std::wstring current;
    const bool hasDefault = ReadString(HKEY_LOCAL_MACHINE, key, nullptr, current) && !current.empty();
    if (UserChose(type) || (hasDefault && _wcsicmp(current.c_str(), ProgId(type).c_str()) != 0)) continue;
    reg.Write(key, nullptr, ProgId(type));
  }
}

void RegisterContextMenu(Registry& reg, const Program& program) {
  for (const MediaType& type : kTypes) {
    const std::wstring verb = kSystemAssociations + std::wstring(type.extension) + L"\\shell\\" + kVerb;
    reg.Write(verb, nullptr, L"Play with VORN");
    reg.Write(verb, L"Icon", program.Icon());
    reg.Write(verb + L"\\command", nullptr, program.OpenCommand());
  }
}

// Windows 8 and later let only the user pick the default programs. The settings page may be missing (Wine
// has none): what happened is recorded either way.
void ShowDefaultAppsSettings(Registry& reg) {
  SHELLEXECUTEINFOW info = {};
  info.cbSize = sizeof(info);
  info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  info.lpVerb = L"open";
  info.lpFile = L"ms-settings:defaultapps";
  info.nShow = SW_SHOWNORMAL;
  const bool opened = ShellExecuteExW(&info);
  const std::wstring result =
      opened ? std::wstring(L"opened") : L"not available (error " + std::to_wstring(GetLastError()) + L")";
  reg.Write(kProductKey, kDefaultAppsValue, result);
}

void Unregister() {
  Registry::DeleteTree(kAppPaths);
  Registry::DeleteTree(kApplication);
  std::wstring registered;
  if (ReadString(HKEY_LOCAL_MACHINE, kRegisteredApplications, L"VORN", registered) && registered == kCapabilities)
    Registry::DeleteValue(kRegisteredApplications, L"VORN");
  Registry::DeleteTree(kCapabilities);
  Registry::DeleteValue(kProductKey, kDefaultAppsValue);
  Registry::DeleteIfEmpty(kProductKey);
  for (const MediaType& type : kTypes) {
    Registry::DeleteTree(kClasses + ProgId(type));
    const std::wstring key = kClasses + std::wstring(type.extension);
    std::wstring current;
    if (ReadString(HKEY_LOCAL_MACHINE, key, nullptr, current) && _wcsicmp(current.c_str(), ProgId(type).c_str()) == 0)
      Registry::DeleteValue(key, nullptr);
    Registry::DeleteValue(key + L"\\OpenWithProgids", ProgId(type).c_str());
    Registry::DeleteIfEmpty(key + L"\\OpenWithProgids");
    Registry::DeleteIfEmpty(key);
    const std::wstring system = kSystemAssociations + std::wstring(type.extension);
    Registry::DeleteTree(system + L"\\shell\\" + kVerb);
    Registry::DeleteIfEmpty(system + L"\\shell");
    Registry::DeleteIfEmpty(system);
  }
}

enum class Switch { L1, D1, R1, R2, M1, UI, U };

bool Parse(const wchar_t* text, Switch& result) {
  static constexpr struct {
    const wchar_t* text;
    Switch value;
  } kSwitches[] = {{L"/REG=L1", Switch::L1}, {L"/REG=D1", Switch::D1}, {L"/REG=R1", Switch::R1},
                   {L"/REG=R2", Switch::R2}, {L"/REG=M1", Switch::M1}, {L"/REG_UI", Switch::UI},
                   {L"/REG=U", Switch::U}};
  for (const auto& s : kSwitches) {
    if (_wcsicmp(text, s.text) == 0) {
      result = s.value;
      return true;
    }
  }
  return false;
}

struct LocalFreer {
  void operator()(wchar_t** p) const { LocalFree(p); }
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int count = 0;
  std::unique_ptr<wchar_t*, LocalFreer> args(CommandLineToArgvW(GetCommandLineW(), &count));
  if (!args) return 2;
  std::vector<Switch> switches;
  for (int i = 1; i < count; ++i) {
    Switch s;
    if (!Parse(args.get()[i], s)) return 2;
    switches.push_back(s);
  }

  const Program program = ThisProgram();
  Registry reg;
  for (const Switch s : switches) {
    switch (s) {
      case Switch::L1: RegisterApplication(reg, program); break;
      case Switch::D1: RegisterDefaultPrograms(reg, program); break;
      case Switch::R1: RegisterProgIds(reg, program); break;
      case Switch::R2: Associate(reg); break;
      case Switch::M1: RegisterContextMenu(reg, program); break;
      case Switch::UI: ShowDefaultAppsSettings(reg); break;
      case Switch::U: Unregister(); break;
    }
  }
  // Explorer rereads the associations, icons and verbs.
  if (!switches.empty()) SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
  return reg.Failed() ? 1 : 0;
}
