// vorndriver: the test driver for shell scripts. Each call does one thing a user would do and ends.
// Exit codes: 0 done, 1 timed out, not found or refused (the reason on stderr), 2 usage.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "dux/case_map.h"
#include "dux/format.h"
#include "tests/win/win_test_driver.h"

namespace {

using dux::String;
using namespace setup::test;

// Printed after every usage error on stderr, on stderr alone when there are no arguments, and on
// stdout for --help.
constexpr char kUsage[] =
    "usage: vorndriver COMMAND [OPTIONS]\n"
    "  run CMDLINE [--dir D] [--wait-window CLASS] [--title T] [--wait]\n"
    "                                 start a program, wait for its window, print its process id;\n"
    "                                 with --wait, then wait for it to end and print its exit code\n"
    "  wait-window WINDOW             print the window's handle\n"
    "  text WINDOW [CHILD] [--expect TEXT]\n"
    "                                 print the window's text, or each visible child's (--child) text;\n"
    "                                 with --expect, first wait until it is TEXT\n"
    "  tree WINDOW                    print the window and everything in it\n"
    "  accessible WINDOW              print each visible control's accessible role and name, as a screen\n"
    "                                 reader reads them\n"
    "  click WINDOW (--button CAPTION | --id N)\n"
    "  set-text WINDOW CHILD --value TEXT\n"
    "  select WINDOW CHILD (--item TEXT | --item-index N | --path PATH)\n"
    "                                 choose in a combo box; in a tree view (SysTreeView32) open the items\n"
    "                                 level by level and select the last: --item 'C:|users' names each\n"
    "                                 level's text, --path 'C:\\users' a folder (\"C:\" also names\n"
    "                                 \"System (C:)\")\n"
    "  items WINDOW CHILD             print a tree view's items, indented by level, marked selected and\n"
    "                                 expanded\n"
    "  answer --caption TITLE [--class C] PROCESS (--button CAPTION | --id N) [--print-text]\n"
    "  close WINDOW [--close-box]     ask the window to close; with --close-box, as its title bar's close\n"
    "                                 box does (which the window may have disabled)\n"
    "  key WINDOW --key escape|enter|tab|space\n"
    "                                 press a key in the window (its focused control receives it)\n"
    "  setting-change WINDOW --value AREA\n"
    "                                 tell the window that a system setting changed (ImmersiveColorSet)\n"
    "  screenshot WINDOW OUT.png\n"
    "  wait-exit PID                  wait for a process to end, print its exit code\n"
    "  hold FILE --until MARKER [--share-read]\n"
    "                                 open FILE sharing nothing (or only reading), print \"held\", keep it open until "
    "the file\n"
    "                                 MARKER exists (as another program holding a file in use would)\n"
    "WINDOW: [--class C] [--title T] PROCESS   CHILD: --child CLASS [--index N] | --id N\n"
    "PROCESS: --pid P (the process and the processes it started) | --any-process\n"
    "Every wait ends after --timeout S seconds (default 10).\n"
    "Exit codes: 0 done, 1 timed out, not found or refused, 2 usage.\n";

// Thrown for anything wrong with the command line; wmain catches it ahead of std::exception and
// exits with 2.
struct UsageError {
  std::string message;
};

// Options without a value; Parse stores "yes" for them, so only their presence counts.
const std::vector<String> kFlags = {u"--print-text", u"--any-process", u"--wait", u"--close-box", u"--share-read"};
// Options that take the next argument as their value, whatever that argument looks like: in
// `--title --pid`, the title is "--pid".
const std::vector<String> kValued = {u"--class",  u"--title",   u"--pid",    u"--timeout", u"--dir",  u"--wait-window",
                                     u"--child",  u"--index",   u"--id",     u"--value",   u"--item", u"--item-index",
                                     u"--button", u"--caption", u"--expect", u"--until",   u"--key",  u"--path"};

// An exact, case-sensitive comparison, so "--PID" is reported as an unknown option.
bool Among(const String& option, const std::vector<String>& list) {
  for (const String& known : list) {
    if (option == known) return true;
  }
  return false;
}

// A repeated option keeps its last value, because Parse overwrites earlier ones.
struct Args {
  std::vector<String> positional;
  std::map<String, String> options;

  bool Has(const String& name) const { return options.count(name) != 0; }
  String Get(const String& name, const String& fallback = {}) const {
    auto it = options.find(name);
    return it == options.end() ? fallback : it->second;
  }
  // An absent option gives `fallback`. A present one that is not a number raises UsageError, so
  // calling this only to check a value ends the run early with exit code 2.
  int Int(const String& name, int fallback = 0) const {
    if (!Has(name)) return fallback;
    auto value = dux::TryStrToInt(Get(name));
    if (!value) throw UsageError{dux::ToUtf8(name) + " needs a number"};
    return *value;
  }
  // Accepts fractional seconds from 0 up to, but not including, 86400: "1.5" gives 1500 ms. A
  // parse failure from stod is swallowed so that it reports the same UsageError as an out-of-range
  // value.
  Timeout Wait() const {
    if (!Has(u"--timeout")) return kDefaultTimeout;
    try {
      const double seconds = std::stod(dux::ToUtf8(Get(u"--timeout")));
      if (seconds >= 0 && seconds < 86400) return Timeout(static_cast<long long>(seconds * 1000));
    } catch (const std::exception&) {
    }
    throw UsageError{"--timeout needs a number of seconds"};
  }
};

// An argument is an option only when it is longer than two characters and starts with "--". So
// "--" and "-h" count as positional. A valued option as the last argument raises "needs a value".
Args Parse(const std::vector<String>& raw) {
  Args args;
  for (size_t i = 0; i < raw.size(); ++i) {
    const String& a = raw[i];
    if (a.size() > 2 && a.starts_with(u"--")) {
      if (Among(a, kFlags)) {
        args.options.insert_or_assign(a, String(u"yes"));
      } else if (!Among(a, kValued)) {
        throw UsageError{dux::ToUtf8(dux::Format(u"unknown option %s", {a}))};
      } else if (i + 1 < raw.size()) {
        args.options[a] = raw[++i];
      } else {
        throw UsageError{dux::ToUtf8(dux::Format(u"%s needs a value", {a}))};
      }
    } else {
      args.positional.push_back(a);
    }
  }
  return args;
}

// Writes raw UTF-8; wmain has put stdout in binary mode, so "\n" is not turned into CRLF.
void Print(const String& text) {
  const std::string utf8 = dux::ToUtf8(text) + "\n";
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
}

// Scripts act only on the windows of the programs they started, unless they say otherwise.
WindowSpec Scoped(WindowSpec spec, const Args& args) {
  // Int's fallback of 0 means "--pid 0" counts as not given.
  spec.process_id = static_cast<DWORD>(args.Int(u"--pid"));
  spec.any_process = args.Has(u"--any-process");
  // Exactly one of the two scopes must be named; FindTopWindows refuses a spec that has neither.
  if (!spec.process_id && !spec.any_process) throw UsageError{"name the process with --pid P, or say --any-process"};
  if (spec.process_id && spec.any_process) throw UsageError{"--pid and --any-process exclude each other"};
  return spec;
}

// --any-process alone is not enough: a class, title or pid must narrow the search. The process
// part is then filled in by Scoped.
WindowSpec Window(const Args& args) {
  if (!args.Has(u"--class") && !args.Has(u"--title") && !args.Has(u"--pid")) {
    throw UsageError{"name the window with --class, --title or --pid"};
  }
  return Scoped({args.Get(u"--class"), args.Get(u"--title"), 0}, args);
}

HWND WaitWindow(const Args& args) { return WaitForTopWindow(Window(args), args.Wait()); }

// Checks the control's options before any waiting.
void RequireChild(const Args& args) {
  // The number checks run here, before WaitWindow, so a bad --id or --index fails at once instead
  // of after a window wait.
  if (!args.Has(u"--child") && !args.Has(u"--id")) throw UsageError{"name the control with --child CLASS or --id N"};
  args.Int(u"--id");
  args.Int(u"--index");
}

// The control named by --id, or by --child CLASS and --index N among the visible ones of that class.
HWND Child(const Args& args, HWND window) {
  // --id takes precedence over --child when both are given.
  if (args.Has(u"--id")) {
    if (HWND child = FindChildById(window, args.Int(u"--id"))) return child;
    throw EDriverError(dux::Format(u"No control with id %d in %s", {args.Int(u"--id"), DescribeWindowTree(window)}));
  }
  int index = args.Int(u"--index");
  for (HWND child : ChildWindows(window, args.Get(u"--child"))) {
    // --index counts only visible controls of the class: with --index 1, the first visible one is
    // skipped and the second returned.
    if (IsWindowVisible(child) && index-- == 0) return child;
  }
  // The index is read again from the options, because the local copy has been counted down.
  throw EDriverError(dux::Format(u"No visible \"%s\" number %d in %s",
                                 {args.Get(u"--child"), args.Int(u"--index"), DescribeWindowTree(window)}));
}

// With --wait the driver stays to the end, so that a script learns both the process id (to scope its
// look-ups) and the exit code; the process is ended with the driver, e.g. when the script times out.
int Run(const Args& args) {
  // The command line must arrive as one argument, quoted by the script; positional[0] is "run"
  // itself.
  if (args.positional.size() != 2) throw UsageError{"run takes one command line"};
  if (args.Has(u"--pid") || args.Has(u"--any-process")) throw UsageError{"run looks for its own program's windows"};
  // The timeout is read before the program starts, so a bad --timeout leaves no process behind.
  const Timeout timeout = args.Wait();
  TestProcess process = TestProcess::Start(args.positional[1], args.Get(u"--dir"));
  Print(dux::IntToStr(process.Id()));
  // The id is flushed before any waiting, so a script reading the output has it while the driver
  // still waits.
  std::fflush(stdout);
  // --title alone also waits, with an empty class; the search is scoped to the started process and
  // those it started.
  if (args.Has(u"--wait-window") || args.Has(u"--title")) {
    WaitForTopWindow({args.Get(u"--wait-window"), args.Get(u"--title"), process.Id()}, timeout);
  }
  if (!args.Has(u"--wait")) {
    // Without --wait the program must outlive the driver; otherwise the TestProcess would end it
    // on return.
    process.Detach();
    return 0;
  }
  // Raises EDriverTimeout when the program is still running after the timeout; the TestProcess
  // then ends it.
  Print(dux::IntToStr(process.WaitForExitCode(timeout)));
  return 0;
}

// With --child and no --id or --index, `one` is false and every visible child of the class is
// printed. An --index or --id narrows it to a single control.
int Text(const Args& args) {
  if (args.Has(u"--child") || args.Has(u"--id")) RequireChild(args);
  const HWND window = WaitWindow(args);
  const bool one = !args.Has(u"--child") || args.Has(u"--id") || args.Has(u"--index");
  if (one) {
    const HWND shown = args.Has(u"--child") || args.Has(u"--id") ? Child(args, window) : window;
    if (args.Has(u"--expect")) WaitForText(shown, args.Get(u"--expect"), args.Wait());
    Print(WindowText(shown));
  } else if (args.Has(u"--expect")) {
    throw UsageError{"--expect needs one window or control"};
  } else {
    for (HWND child : ChildWindows(window, args.Get(u"--child"))) {
      if (IsWindowVisible(child)) Print(WindowText(child));
    }
  }
  return 0;
}

// --id is checked before the wait; --button takes precedence when both are given.
int Click(const Args& args) {
  if (!args.Has(u"--button") && !args.Has(u"--id")) throw UsageError{"click needs --button CAPTION or --id N"};
  args.Int(u"--id");
  const HWND window = WaitWindow(args);
  if (args.Has(u"--button")) {
    ClickButton(window, args.Get(u"--button"));
  } else {
    // Qualified because this file's Click(const Args&) hides the driver's Click(HWND).
    setup::test::Click(Child(args, window));
  }
  return 0;
}

// The levels of a tree view's item: --item 'C:|users' (texts) or --path 'C:\users' (a folder).
std::vector<String> TreeLevels(const Args& args) {
  const String text = args.Has(u"--path") ? args.Get(u"--path") : args.Get(u"--item");
  const char16_t delimiter = args.Has(u"--path") ? u'\\' : u'|';
  std::vector<String> levels;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != delimiter) continue;
    if (i > start) levels.push_back(text.substr(start, i - start));
    start = i + 1;
  }
  if (levels.empty()) throw UsageError{"select needs the item's levels"};
  return levels;
}

int Select(const Args& args) {
  RequireChild(args);
  // The bools add up as 0 or 1 each, so this demands exactly one of the three options.
  if (args.Has(u"--item") + args.Has(u"--item-index") + args.Has(u"--path") != 1) {
    throw UsageError{"select needs one of --item TEXT, --item-index N and --path PATH"};
  }
  const HWND control = Child(args, WaitWindow(args));
  // Only a tree view takes --path; any other control is driven as a combo box.
  if (dux::SameText(WindowClass(control), u"SysTreeView32")) {
    if (args.Has(u"--item-index")) throw UsageError{"a tree view's item is named by --item or --path"};
    SelectTreePath(control, TreeLevels(args));
  } else if (args.Has(u"--path")) {
    throw UsageError{"--path names a tree view's folder"};
  } else if (args.Has(u"--item")) {
    // The StringView overload finds the item by its text; the int overload below takes its index.
    SelectComboItem(control, StringView(args.Get(u"--item")));
  } else {
    SelectComboItem(control, args.Int(u"--item-index"));
  }
  return 0;
}

int Answer(const Args& args) {
  // The caption falls back to --title, and the class defaults to the standard dialog class unless
  // --class is given. Scoped then adds --pid or --any-process.
  const WindowSpec spec =
      Scoped(DialogSpec(args.Get(u"--caption", args.Get(u"--title")), 0, args.Get(u"--class", u"#32770")), args);
  // Checked after Scoped, so a missing process scope is reported first.
  if (spec.title.empty()) throw UsageError{"answer needs --caption TITLE"};
  if (!args.Has(u"--button") && !args.Has(u"--id")) throw UsageError{"answer needs --button CAPTION or --id N"};
  const String text = args.Has(u"--button") ? AnswerDialog(spec, StringView(args.Get(u"--button")), args.Wait())
                                            : AnswerDialog(spec, args.Int(u"--id"), args.Wait());
  if (args.Has(u"--print-text")) Print(text);
  return 0;
}

int WaitExit(const Args& args) {
  // positional[1] must be a positive integer; TestProcess::Open never ends a process it did not
  // start.
  if (args.positional.size() != 2) throw UsageError{"wait-exit takes one process id"};
  const auto pid = dux::TryStrToInt(args.positional[1]);
  if (!pid || *pid <= 0) throw UsageError{"wait-exit takes a process id"};
  const TestProcess process = TestProcess::Open(static_cast<DWORD>(*pid));
  Print(dux::IntToStr(process.WaitForExitCode(args.Wait())));
  return 0;
}

// The file is opened with read and write access and shares nothing, or only reading with
// --share-read.
int Hold(const Args& args) {
  if (args.positional.size() != 2 || !args.Has(u"--until")) throw UsageError{"hold takes a file and --until MARKER"};
  const String& file = args.positional[1];
  // Shared with readers on request: the installer can then read and compare it, but not replace it.
  const DWORD share = args.Has(u"--share-read") ? FILE_SHARE_READ : 0;
  const HANDLE held = CreateFileW(reinterpret_cast<const wchar_t*>(file.c_str()), GENERIC_READ | GENERIC_WRITE, share,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (held == INVALID_HANDLE_VALUE) throw EDriverError(u"Cannot hold " + file);
  // Flushed at once so a script can wait for "held" before starting the program under test.
  Print(u"held");
  std::fflush(stdout);
  const String marker = args.Get(u"--until");
  // GetTickCount is a DWORD, and the unsigned subtraction below stays correct when the count
  // wraps.
  const DWORD start = GetTickCount();
  while (GetFileAttributesW(reinterpret_cast<const wchar_t*>(marker.c_str())) == INVALID_FILE_ATTRIBUTES) {
    if (GetTickCount() - start > DWORD(args.Wait().count())) {
      // The handle is closed before raising, so the file is released on the failure path too.
      CloseHandle(held);
      throw EDriverError(u"Nobody released " + file);
    }
    // The marker's existence is polled every 50 ms.
    Sleep(50);
  }
  CloseHandle(held);
  return 0;
}

// The commands up to screenshot check their own positional arguments; every later command takes no
// argument beyond its name.
int Dispatch(const Args& args) {
  if (args.positional.empty()) throw UsageError{"no command"};
  const String& command = args.positional[0];
  if (command == u"run") return Run(args);
  if (command == u"wait-exit") return WaitExit(args);
  if (command == u"answer") return Answer(args);
  if (command == u"hold") return Hold(args);
  if (command == u"screenshot") {
    if (args.positional.size() != 2) throw UsageError{"screenshot takes one output file"};
    SaveWindowPng(WaitWindow(args), args.positional[1], args.Wait());
    return 0;
  }
  if (args.positional.size() != 1) throw UsageError{"unexpected argument \"" + dux::ToUtf8(args.positional[1]) + "\""};
  if (command == u"wait-window") {
    // 32 bytes hold "0x", 16 hex digits and the terminator of a 64-bit handle.
    char handle[32];
    std::snprintf(handle, sizeof(handle), "0x%llx",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(WaitWindow(args))));
    Print(dux::FromUtf8(handle));
  } else if (command == u"text") {
    Text(args);
  } else if (command == u"tree") {
    Print(DescribeWindowTree(WaitWindow(args)));
  } else if (command == u"accessible") {
    Print(DescribeAccessibility(WaitWindow(args)));
  } else if (command == u"click") {
    Click(args);
  } else if (command == u"set-text") {
    RequireChild(args);
    if (!args.Has(u"--value")) throw UsageError{"set-text needs --value TEXT"};
    SetEditText(Child(args, WaitWindow(args)), args.Get(u"--value"));
  } else if (command == u"select") {
    Select(args);
  } else if (command == u"items") {
    RequireChild(args);
    Print(DescribeTreeItems(Child(args, WaitWindow(args))));
  } else if (command == u"key") {
    const String key = args.Get(u"--key");
    // An unknown or missing --key maps to 0 and fails before any window wait.
    const UINT vk = key == u"escape"  ? VK_ESCAPE
                    : key == u"enter" ? VK_RETURN
                    : key == u"tab"   ? VK_TAB
                    : key == u"space" ? VK_SPACE
                                      : 0;
    if (!vk) throw UsageError{"key needs --key escape, enter, tab or space"};
    PressKey(WaitWindow(args), vk);
  } else if (command == u"setting-change") {
    if (!args.Has(u"--value")) throw UsageError{"setting-change needs --value AREA"};
    SendSettingChange(WaitWindow(args), args.Get(u"--value"));
  } else if (command == u"close") {
    // With --close-box the window gets SC_CLOSE through WM_SYSCOMMAND, as its title bar would
    // send; otherwise it gets a plain WM_CLOSE.
    if (args.Has(u"--close-box"))
      PressCloseBox(WaitWindow(args));
    else
      SendClose(WaitWindow(args));
  } else {
    throw UsageError{"unknown command \"" + dux::ToUtf8(command) + "\""};
  }
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  _setmode(_fileno(stdout), _O_BINARY);  // UTF-8 and "\n" as they are, for the scripts that read them
  std::vector<String> raw;
  // On Windows both wchar_t and char16_t are 16-bit UTF-16 units, so the cast keeps the text as it
  // is.
  for (int i = 1; i < argc; ++i) raw.emplace_back(reinterpret_cast<const char16_t*>(argv[i]));
  try {
    // Help is recognised only as the first argument; no arguments at all is a usage failure with
    // exit code 2.
    if (raw.empty() || raw[0] == u"--help" || raw[0] == u"-h") {
      std::fputs(kUsage, raw.empty() ? stderr : stdout);
      return raw.empty() ? 2 : 0;
    }
    return Dispatch(Parse(raw));
  } catch (const UsageError& e) {
    std::fprintf(stderr, "vorndriver: %s\n%s", e.message.c_str(), kUsage);
    return 2;
  } catch (const std::exception& e) {
    // Any other failure, driver errors included, gives its message alone and exit code 1.
    std::fprintf(stderr, "vorndriver: %s\n", e.what());
    return 1;
  }
}
