/*
 * Supplies the Windows side of rollback: MachineRollbackPlatform fills a TRollbackPlatform with
 * plain functions that move files, save and restore HKEY_LOCAL_MACHINE trees as text, run regsvr32
 * or other programs, make the record folder and inspect who may change it. Registry state is text
 * so it can be stored: each key of a tree is a "/"-led node holding its hex-encoded relative path,
 * ":" and its values, each value being a hex-encoded name, numeric type and hex data.
 * RestoreKeyState parses exactly what SaveKeyState writes. Access checks depend on
 * SystemKeepsAccessLists, a probe run once per process whose answer every RecordAccess call
 * reuses.
 */
#include <windows.h>
// after windows.h, which they need
#include <aclapi.h>
#include <sddl.h>

#include <mutex>

#include "core/setup_active_x.h"
#include "core/setup_process.h"
#include "core/setup_rollback.h"
#include "dux/file_system.h"
#include "dux/format.h"
#include "dux/path.h"
#include "dux/win/os_error.h"
#include "dux/win/registry.h"

namespace setup {
namespace {

using dux::win::TDUXRegistryKey;
using dux::win::W;

// Indexed by nibble value; upper case only, which is what Unhex's digit mapping expects.
constexpr char16_t kHex[] = u"0123456789ABCDEF";

// Writes two digits per byte, high nibble first: byte 0x3C gives "3C", so the text is always twice
// size long.
String Hex(const void* data, size_t size) {
  String text;
  for (size_t i = 0; i < size; ++i) {
    const auto byte = static_cast<const unsigned char*>(data)[i];
    text += kHex[byte >> 4];
    text += kHex[byte & 15];
  }
  return text;
}

// Reads digit pairs back to bytes; a lone trailing digit is dropped because the loop needs i + 1
// in range. digit maps '0'-'9' and 'A'-'F' only, matching Hex: "3C" gives 3 * 16 + 12 = 60.
std::string Unhex(StringView text) {
  std::string bytes;
  const auto digit = [](char16_t c) { return c <= u'9' ? c - u'0' : c - u'A' + 10; };
  for (size_t i = 0; i + 1 < text.size(); i += 2) bytes += char(digit(text[i]) * 16 + digit(text[i + 1]));
  return bytes;
}

// Each value: its hexadecimal UTF-16 name, its type and its hexadecimal data, split by "," and ended by ";".
String SaveValues(const TDUXRegistryKey& key) {
  String state;
  for (const String& name : key.ValueNames()) {
    DWORD type = 0, size = 0;
    // The first query passes no buffer, only to learn the type and byte size; a value that fails
    // here, or vanished since listing, is skipped.
    if (RegQueryValueExW(key.Handle(), W(name), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) continue;
    // Sized from the first query; the second query fills it and sets size to the bytes written,
    // which is the count Hex encodes.
    std::string data(size, '\0');
    if (RegQueryValueExW(key.Handle(), W(name), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
        ERROR_SUCCESS)
      continue;
    // The name is hex-encoded as its raw UTF-16 code units, two bytes each, so commas, semicolons
    // or slashes in names cannot break the format; name "A" becomes four hex digits.
    state += Hex(name.data(), name.size() * 2) + u"," + dux::IntToStr(type) + u"," + Hex(data.data(), size) + u";";
  }
  return state;
}

// Walks the ';'-ended entries SaveValues writes and writes each back; text after the last ';' is
// ignored and an entry without two commas is skipped.
void RestoreValues(const TDUXRegistryKey& key, StringView values) {
  size_t start = 0;
  for (size_t end; (end = values.find(u';', start)) != StringView::npos; start = end + 1) {
    const StringView value = values.substr(start, end - start);
    const size_t first = value.find(u','), second = value.find(u',', first + 1);
    if (first == StringView::npos || second == StringView::npos) continue;
    const std::string nameBytes = Unhex(value.substr(0, first));
    // The bytes are read as UTF-16 code units; an odd byte count loses its last byte through the
    // division.
    const String name(reinterpret_cast<const char16_t*>(nameBytes.data()), nameBytes.size() / 2);
    const auto type = dux::TryStrToInt(value.substr(first + 1, second - first - 1));
    const std::string data = Unhex(value.substr(second + 1));
    // A type that does not parse falls back to REG_BINARY, so the data is still written; the
    // result of the write is not checked.
    RegSetValueExW(key.Handle(), W(name), 0, type ? DWORD(*type) : REG_BINARY,
                   reinterpret_cast<const BYTE*>(data.data()), DWORD(data.size()));
  }
}

// Each key of the tree, the key itself first: "/", its hexadecimal path below the key, ":", its values.
void SaveTree(const String& path, const String& relative, String& state, int depth) {
  // Opened read-only on each visit; a key that cannot be opened adds no node, and none of its
  // subkeys are visited.
  const TDUXRegistryKey key = TDUXRegistryKey::Open(HKEY_LOCAL_MACHINE, path, KEY_READ);
  if (!key.IsOpen()) return;
  // The root's relative path is empty, so its node is "/:" followed by its values.
  state += u"/" + Hex(relative.data(), relative.size() * 2) + u":" + SaveValues(key);
  if (depth >= 16) return;  // deeper than any key a registration writes
  // The relative path grows with backslashes from the saved key down, e.g. "Sub\\Inner", which
  // RestoreKeyState joins to the path again; parents are written before their children.
  for (const String& name : key.SubKeyNames())
    SaveTree(path + u"\\" + name, relative.empty() ? name : relative + u"\\" + name, state, depth + 1);
}

// "*" and the whole tree; "-" when the key does not exist.
String SaveKeyState(const String& path) {
  // A missing key is saved as "-": RestoreKeyState deletes the tree, finds neither '+' nor '*' and
  // creates nothing, so the key ends up absent again.
  if (!TDUXRegistryKey::KeyExists(HKEY_LOCAL_MACHINE, path)) return u"-";
  String state = u"*";
  SaveTree(path, String(), state, 0);
  return state;
}

// Deletes the whole tree first, so keys and values added since the save are gone, then rebuilds it
// from state; an empty state or "-" leaves it deleted.
void RestoreKeyState(const String& path, const String& state) {
  TDUXRegistryKey::DeleteTree(HKEY_LOCAL_MACHINE, path);
  if (state.empty()) return;
  // A state led by '+' holds the values of the one key, with no nodes below it.
  if (state[0] == u'+') {
    // Version 1 kept the values alone.
    const TDUXRegistryKey key = TDUXRegistryKey::Create(HKEY_LOCAL_MACHINE, path, KEY_WRITE);
    if (key.IsOpen()) RestoreValues(key, StringView(state).substr(1));
    return;
  }
  if (state[0] != u'*') return;
  const StringView nodes = StringView(state).substr(1);
  // Each node runs from its '/' to the next '/' or the end; hex digits, digits and the separators
  // , ; : never contain '/', so the split is exact.
  for (size_t start = 0; start < nodes.size();) {
    // Searching from start + 1 skips the node's own '/'.
    size_t end = nodes.find(u'/', start + 1);
    if (end == StringView::npos) end = nodes.size();
    const StringView node = nodes.substr(start + 1, end - start - 1);  // after its "/"
    start = end;
    const size_t colon = node.find(u':');
    // A node without ':' is skipped.
    if (colon == StringView::npos) continue;
    const std::string relativeBytes = Unhex(node.substr(0, colon));
    const String relative(reinterpret_cast<const char16_t*>(relativeBytes.data()), relativeBytes.size() / 2);
    // Nodes are met parent first, as SaveTree wrote them, so each key is created under a parent
    // already made.
    const TDUXRegistryKey key =
        TDUXRegistryKey::Create(HKEY_LOCAL_MACHINE, relative.empty() ? path : path + u"\\" + relative, KEY_WRITE);
    if (key.IsOpen()) RestoreValues(key, node.substr(colon + 1));
  }
}

// Drops one trailing backslash only ('/' is kept), so "C:\\R\\" becomes "C:\\R" for the directory
// and security calls.
String WithoutDelimiter(const String& path) {
  return !path.empty() && path.back() == u'\\' ? path.substr(0, path.size() - 1) : path;
}

// Any of these bits in an allow entry counts, in RecordAccess, as a right to change the folder.
constexpr ACCESS_MASK kChanges = GENERIC_ALL | GENERIC_WRITE | FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA |
                                 FILE_WRITE_ATTRIBUTES | FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER;

// The administrators group and the local system account are the only accounts RecordAccess accepts
// as owner or writer.
bool TrustedSid(PSID sid) {
  return IsWellKnownSid(sid, WinBuiltinAdministratorsSid) || IsWellKnownSid(sid, WinLocalSystemSid);
}

// The buffer from ConvertSidToStringSidW is copied and then released with LocalFree; a failed
// conversion yields a fixed phrase instead.
String SidText(PSID sid) {
  wchar_t* text = nullptr;
  if (!ConvertSidToStringSidW(sid, &text)) return u"an unknown account";
  String result = dux::win::FromW(text);
  LocalFree(text);
  return result;
}

// Holds a descriptor the system allocates: Put hands out the slot for an API to fill, and the
// destructor frees it with LocalFree, also when nothing was put.
class TLocalMemory {
 public:
  ~TLocalMemory() { LocalFree(memory_); }
  PSECURITY_DESCRIPTOR* Put() { return &memory_; }
  PSECURITY_DESCRIPTOR Get() const { return memory_; }

 private:
  PSECURITY_DESCRIPTOR memory_ = nullptr;
};

// The administrators own it, they and the system alone may use it, nothing comes from the parent.
constexpr wchar_t kRecordRights[] = L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
// The same access list without an owner part, for a token that cannot set the administrators as
// owner.
constexpr wchar_t kRecordRightsNoOwner[] = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

// Creates the folder with the descriptor; if it exists, applies the descriptor's access list as
// protected (inherited entries stop) and its owner when it names one. Any other creation failure
// returns false.
bool ApplyRights(const String& folder, const wchar_t* sddl) {
  TLocalMemory sd;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, sd.Put(), nullptr)) return false;
  SECURITY_ATTRIBUTES sa{sizeof(sa), sd.Get(), FALSE};
  if (CreateDirectoryW(W(dux::SystemPath(folder)), &sa)) return true;
  if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
  // An earlier run's empty folder, or one somebody made: it gets the record's rights now.
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  PSID owner = nullptr;
  // dacl and owner point into sd's memory and stay valid while sd lives, through the
  // SetNamedSecurityInfoW call.
  GetSecurityDescriptorDacl(sd.Get(), &present, &dacl, &defaulted);
  GetSecurityDescriptorOwner(sd.Get(), &owner, &defaulted);
  SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION;
  // kRecordRightsNoOwner names no owner, so the existing owner is left as it is.
  if (owner) what |= OWNER_SECURITY_INFORMATION;
  // Copied into a wstring because SetNamedSecurityInfoW takes a non-const name.
  std::wstring name(W(dux::SystemPath(folder)));
  return SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, what, owner, nullptr, dacl, nullptr) == ERROR_SUCCESS;
}

bool CreateRecordFolder(const String& folder) {
  // Both attempts get the name without a trailing delimiter.
  const String plain = WithoutDelimiter(folder);
  // A token that may not name the administrators as owner still makes the folder, owned by itself.
  return ApplyRights(plain, kRecordRights) || ApplyRights(plain, kRecordRightsNoOwner);
}

// Whether this system keeps the access list a folder is made with (Windows does; Wine on a file system
// without extended attributes answers from the Unix mode instead): tried once in the temporary folder.
bool SystemKeepsAccessLists() {
  // Static flag and result: the probe runs once per process, concurrent callers wait for it, and a
  // failed step leaves keeps false.
  static std::once_flag once;
  static bool keeps = false;
  std::call_once(once, [] {
    wchar_t temp[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH, temp);
    if (length == 0 || length > MAX_PATH) return;
    // Process id and tick count in the name keep two processes or two runs from picking the same
    // folder.
    const String probe = dux::IncludeTrailingDelimiter(dux::win::FromW(temp, length)) + u"VornAccessProbe" +
                         dux::IntToStr(int64_t(GetCurrentProcessId())) + u"-" +
                         dux::IntToStr(int64_t(GetTickCount64()));
    TLocalMemory sd;
    // The probe asks for a protected list granting only the local system; a system that keeps it
    // reads back just that.
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;OICI;FA;;;SY)", SDDL_REVISION_1, sd.Put(),
                                                              nullptr))
      return;
    SECURITY_ATTRIBUTES sa{sizeof(sa), sd.Get(), FALSE};
    if (!CreateDirectoryW(W(probe), &sa)) return;
    PACL dacl = nullptr;
    TLocalMemory read;
    if (GetNamedSecurityInfoW(W(probe), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                              read.Put()) == ERROR_SUCCESS) {
      SECURITY_DESCRIPTOR_CONTROL control = 0;
      DWORD revision = 0;
      GetSecurityDescriptorControl(read.Get(), &control, &revision);
      bool othersAllowed = false;
      // Any allow entry for another account means the list read back is not the one given.
      for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
        void* raw = nullptr;
        if (GetAce(dacl, i, &raw) && static_cast<ACE_HEADER*>(raw)->AceType == ACCESS_ALLOWED_ACE_TYPE &&
            !IsWellKnownSid(&static_cast<ACCESS_ALLOWED_ACE*>(raw)->SidStart, WinLocalSystemSid))
          othersAllowed = true;
      }
      // All three must hold: the protected flag kept, a list present and no other account allowed.
      keeps = (control & SE_DACL_PROTECTED) && dacl && !othersAllowed;
    }
    // Removed whatever the answer; the folder is empty.
    RemoveDirectoryW(W(probe));
  });
  return keeps;
}

// When access lists are not kept, only Link and ListsKept are set and the rest keep
// TRecordAccess's defaults.
TRecordAccess RecordAccess(const String& path) {
  TRecordAccess access;
  access.Link = dux::IsLink(path);
  access.ListsKept = SystemKeepsAccessLists();
  if (!access.ListsKept) return access;
  PSID owner = nullptr;
  PACL dacl = nullptr;
  TLocalMemory sd;
  if (GetNamedSecurityInfoW(W(dux::SystemPath(WithoutDelimiter(path))), SE_FILE_OBJECT,
                            OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr, &dacl, nullptr,
                            sd.Put()) != ERROR_SUCCESS) {
    // A folder whose security cannot be read counts as having an untrusted owner.
    access.OwnerTrusted = false;
    return access;
  }
  access.OwnerTrusted = owner && TrustedSid(owner);
  // A null access list grants everyone full access, so it is reported as one writer.
  if (!dacl) {
    access.OtherWriters.push_back(u"everyone (no access list)");
    return access;
  }
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* raw = nullptr;
    if (!GetAce(dacl, i, &raw)) continue;
    const auto* header = static_cast<ACE_HEADER*>(raw);
    // An entry only for what is made inside later does not apply here; what is inside is looked at too.
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE)) continue;
    auto* ace = static_cast<ACCESS_ALLOWED_ACE*>(raw);
    // An allow entry for any other account with, say, FILE_WRITE_DATA adds its SID text; the same
    // bits for administrators add nothing. An account with two such entries is listed twice.
    if ((ace->Mask & kChanges) && !TrustedSid(&ace->SidStart)) access.OtherWriters.push_back(SidText(&ace->SidStart));
  }
  return access;
}

// Hyphens separate the time's fields as well as the date's; two pads single digits, so 7 becomes
// "07".
String LocalTimeText() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  const auto two = [](int value) { return (value < 10 ? u"0" : u"") + dux::IntToStr(value); };
  return dux::IntToStr(now.wYear) + u"-" + two(now.wMonth) + u"-" + two(now.wDay) + u" " + two(now.wHour) + u"-" +
         two(now.wMinute) + u"-" + two(now.wSecond);
}

// Runs regsvr32 silently from the folder matching the library's machine type: an i386 image uses
// the WoW64 system folder, any other the native system folder; both paths are quoted.
void RegisterServer(const String& library) {
  wchar_t folder[MAX_PATH + 1] = {};
  const bool is32 = TSetupActiveX::ImageMachine(library) == TSetupActiveX::kMachineI386;
  const UINT length = is32 ? GetSystemWow64DirectoryW(folder, MAX_PATH) : GetSystemDirectoryW(folder, MAX_PATH);
  // A failed lookup (0) or a folder longer than the buffer returns without running anything.
  if (length == 0 || length > MAX_PATH) return;
  RunAndWait(u"\"" + dux::IncludeTrailingDelimiter(dux::win::FromW(folder, length)) + u"regsvr32.exe\" /s \"" +
             library + u"\"");
}

}  // namespace

// Each field is a free function or a lambda with no captures, so the platform holds no state of
// its own.
TRollbackPlatform MachineRollbackPlatform() {
  TRollbackPlatform platform;
  // Nonzero from MoveFileExW means success; REPLACE_EXISTING overwrites the target and
  // COPY_ALLOWED lets a move to another volume copy and delete.
  platform.MoveFile = [](const String& from, const String& to) {
    return MoveFileExW(W(dux::SystemPath(from)), W(dux::SystemPath(to)),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) != 0;
  };
  platform.SaveKey = SaveKeyState;
  platform.RestoreKey = RestoreKeyState;
  platform.RegisterServer = RegisterServer;
  platform.RunProgram = [](const String& commandLine) { RunAndWait(commandLine); };
  platform.CreateRecordFolder = CreateRecordFolder;
  platform.Access = RecordAccess;
  platform.LocalTimeText = LocalTimeText;
  return platform;
}

}  // namespace setup
