// vornpack: builds, lists, extracts, verifies and prints setup packages. See --help, or the README.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "dux/console.h"
#include "dux/exception.h"
#include "package/setup_key.h"
#include "tools/vornpack/commands.h"
#include "tools/vornpack/release.h"

namespace {
namespace fs = std::filesystem;
using dux::String;

// Printed to stdout by --help. The parsing below has to be kept in step with this text by hand.
constexpr char kUsage[] =
    "Usage: vornpack [--key DIGITS] COMMAND ARGUMENTS\n"
    "\n"
    "Commands:\n"
    "  build OUT.pkg [--level N] --dir DIR        pack every file below DIR, named by its relative path\n"
    "                                             with backslashes (Skins\\Dark\\main.png)\n"
    "  build OUT.pkg [--level N] FILE[=NAME]...   pack the files, each under its file name or under NAME\n"
    "  list PKG                                   show every entry: offset, size and name\n"
    "  extract PKG [NAME...] -o DIR               write every entry (or the named ones) below DIR;\n"
    "                                             names that would land outside DIR are refused\n"
    "  verify PKG                                 check header, checksum and file table\n"
    "  cat PKG NAME                               write one entry to standard output\n"
    "  release --stub SetupStub.exe --setup DIR --product DIR -o Setup.exe [--level N] [--threads N]\n"
    "          [--sign CERT.pem KEY.pem [--timestamp URL]]\n"
    "                                             Setup.exe of a setup folder (Install.xml, languages,\n"
    "                                             licences, pictures, add-ons) and a product folder, made\n"
    "                                             from the prebuilt program; packed at level 7 unless given;\n"
    "                                             --setup and --product also take packages built before;\n"
    "                                             --sign signs Setup.exe and the uninstaller it writes\n"
    "                                             (Authenticode, SHA-256, through osslsigncode)\n"
    "  components SETUPDIR PRODUCTDIR [--write]   check the Components list of SETUPDIR/Install.xml\n"
    "                                             against the product folder, or write it\n"
    "  --help                                     show this text\n"
    "\n"
    "Options:\n"
    "  --key DIGITS   the ten-digit key of packages of another build (default: this build's key)\n"
    "  --level N      compression level 0 to 9 (build: default 4, the level Setup.exe uses; release: 7)\n"
    "  --threads N    release: 1 packs the two packages one after the other, 2 (the default) at once;\n"
    "                 the bytes are the same either way\n"
    "\n"
    "Exit status: 0 on success, 1 on a failure, 2 on a usage error.\n";

// Thrown for command-line mistakes. Main reports it with a pointer to --help and exit status 2,
// apart from failures of the work itself, which exit with 1.
struct UsageError {
  std::string message;
};

// Exactly ten characters, every one an ASCII digit; nine digits, or digits with a blank, fail.
bool IsTenDigits(const String& s) { return s.size() == 10 && s.find_first_not_of(u"0123456789") == String::npos; }

// Takes the value that follows an option.
String TakeValue(std::vector<String>& args, size_t i) {
  // Erases both the option and its value, so the caller must not advance i afterwards: the next
  // argument now sits at i. For {"--level","7","out.pkg"} at i=0 it returns "7" and leaves
  // {"out.pkg"}.
  if (i + 1 >= args.size()) throw UsageError{dux::ToUtf8(args[i]) + " needs a value"};
  String value = args[i + 1];
  args.erase(args.begin() + std::ptrdiff_t(i), args.begin() + std::ptrdiff_t(i) + 2);
  return value;
}

// --dir and explicit files exclude each other; with --dir the folder walk decides names and order.
std::vector<vornpack::BuildInput> BuildInputs(const std::vector<String>& args, const String& dir) {
  if (!dir.empty()) {
    if (!args.empty()) throw UsageError{"build takes either --dir or files, not both"};
    return vornpack::CollectFolder(fs::path(dir));
  }
  if (args.empty()) throw UsageError{"build needs --dir DIR or at least one file"};
  std::vector<vornpack::BuildInput> inputs;
  for (const String& arg : args) {
    const size_t eq = arg.find(u'=');
    // An argument with no '=', or one naming an existing file, is taken whole, so a file whose own
    // name has '=' still packs. Otherwise it splits at the first '=':
    // "bin\VORN.exe=Program\VORN.exe" gives file bin\VORN.exe and entry "Program\VORN.exe".
    if (eq == String::npos || fs::exists(fs::path(arg))) {
      inputs.push_back({fs::path(arg), fs::path(arg).filename().u16string()});
    } else {
      // Refuses "=NAME" and "FILE=", where one side would be empty.
      if (eq == 0 || eq + 1 == arg.size()) throw UsageError{"FILE=NAME needs both a file and a name"};
      inputs.push_back({fs::path(arg.substr(0, eq)), arg.substr(eq + 1)});
    }
  }
  return inputs;
}

int RunBuild(vornpack::Options options, std::vector<String> args, std::string& context) {
  String dir;
  for (size_t i = 0; i < args.size();) {
    if (args[i] == u"--level") {
      const auto level = dux::TryStrToInt(TakeValue(args, i));
      if (!level || *level < 0 || *level > 9) throw UsageError{"--level takes a number from 0 to 9"};
      options.level = *level;
    } else if (args[i] == u"--dir") {
      dir = TakeValue(args, i);
    } else {
      ++i;
    }
  }
  if (args.empty()) throw UsageError{"build needs the package file to write"};
  const fs::path out(args[0]);
  args.erase(args.begin());
  // Set only after parsing, so later failure messages start with the package path while usage
  // errors do not.
  context = dux::ToUtf8(out.u16string()) + ": ";
  return vornpack::Build(options, out, BuildInputs(args, dir));
}

// -o may stand anywhere. Of what remains, the first argument is the package and the rest are entry
// names; no names means every entry.
int RunExtract(const vornpack::Options& options, std::vector<String> args, std::string& context) {
  String outDir;
  for (size_t i = 0; i < args.size();) {
    if (args[i] == u"-o" || args[i] == u"--output") {
      outDir = TakeValue(args, i);
    } else {
      ++i;
    }
  }
  if (args.empty() || outDir.empty()) throw UsageError{"usage: vornpack extract PKG [NAME...] -o DIR"};
  context = dux::ToUtf8(args[0]) + ": ";
  return vornpack::Extract(options, fs::path(args[0]), {args.begin() + 1, args.end()}, fs::path(outDir));
}

// Level starts at 7 here, not the build default of 4, and a --level anywhere on the line overrides
// it. Unlike build and extract, any argument not recognized is a usage error.
int RunRelease(vornpack::Options options, std::vector<String> args, std::string& context) {
  vornpack::ReleaseInputs inputs;
  options.level = 7;
  for (size_t i = 0; i < args.size();) {
    if (args[i] == u"--level") {
      const auto level = dux::TryStrToInt(TakeValue(args, i));
      if (!level || *level < 0 || *level > 9) throw UsageError{"--level takes a number from 0 to 9"};
      options.level = *level;
    } else if (args[i] == u"--threads") {
      const auto threads = dux::TryStrToInt(TakeValue(args, i));
      if (!threads || *threads < 1 || *threads > 64) throw UsageError{"--threads takes a number from 1 to 64"};
      inputs.threads = *threads;
    } else if (args[i] == u"--sign") {
      inputs.sign = true;
      // --sign takes two values: TakeValue removes "--sign" and the certificate, leaving the key
      // at i, which is read and erased by hand. {"--sign","c.pem","k.pem","-o","S.exe"} at i=0
      // leaves {"-o","S.exe"}.
      inputs.signing.certificate = TakeValue(args, i);
      if (i >= args.size()) throw UsageError{"--sign takes a certificate and a key: --sign CERT.pem KEY.pem"};
      inputs.signing.key = args[i];
      args.erase(args.begin() + std::ptrdiff_t(i));
    } else if (args[i] == u"--timestamp") {
      inputs.signing.timestamp = dux::ToUtf8(TakeValue(args, i));
    } else if (args[i] == u"--stub") {
      inputs.stub = TakeValue(args, i);
    } else if (args[i] == u"--setup") {
      inputs.setup = TakeValue(args, i);
    } else if (args[i] == u"--product") {
      inputs.product = TakeValue(args, i);
    } else if (args[i] == u"-o" || args[i] == u"--output") {
      inputs.out = TakeValue(args, i);
    } else {
      throw UsageError{"release does not take \"" + dux::ToUtf8(args[i]) + "\""};
    }
  }
  // Checked after the loop, so --timestamp may come before or after --sign.
  if (!inputs.signing.timestamp.empty() && !inputs.sign) throw UsageError{"--timestamp goes with --sign"};
  if (inputs.stub.empty() || inputs.setup.empty() || inputs.product.empty() || inputs.out.empty())
    throw UsageError{"usage: vornpack release --stub SetupStub.exe --setup DIR --product DIR -o Setup.exe"};
  context = dux::ToUtf8(inputs.out.u16string()) + ": ";
  return vornpack::Release(options, inputs);
}

int RunComponents(std::vector<String> args, std::string& context) {
  // Only the first --write is removed; a second one stays as an argument and fails the count
  // check.
  const auto write = std::find(args.begin(), args.end(), u"--write");
  const bool writing = write != args.end();
  if (writing) args.erase(write);
  if (args.size() != 2) throw UsageError{"usage: vornpack components SETUPDIR PRODUCTDIR [--write]"};
  context = dux::ToUtf8(args[0]) + ": ";
  return vornpack::Components(fs::path(args[0]), fs::path(args[1]), writing);
}

// --key and --help are looked for among all arguments before the command is taken, so they may
// follow it. --help prints and returns 0 even when other arguments are wrong, unless an invalid
// --key stands before it.
int Run(std::vector<String> args, std::string& context) {
  vornpack::Options options;
  options.key = setup::kSetupPackageKey;
  for (size_t i = 0; i < args.size();) {
    if (args[i] == u"--help" || args[i] == u"-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (args[i] == u"--key") {
      options.key = TakeValue(args, i);
      if (!IsTenDigits(options.key)) throw UsageError{"--key takes ten ASCII digits"};
    } else {
      ++i;
    }
  }
  if (args.empty()) throw UsageError{"no command given"};
  const String command = args[0];
  args.erase(args.begin());
  // Requires the exact number of arguments left after the command.
  auto need = [&](size_t count, const char* what) {
    if (args.size() != count) throw UsageError{std::string("usage: vornpack ") + what};
  };

  // These commands parse their own options from the remaining arguments, which are moved into
  // them.
  if (command == u"build") return RunBuild(options, std::move(args), context);
  if (command == u"extract") return RunExtract(options, std::move(args), context);
  if (command == u"release") return RunRelease(options, std::move(args), context);
  if (command == u"components") return RunComponents(std::move(args), context);
  // list and verify share one check: exactly the package path.
  if (command == u"list" || command == u"verify") {
    need(1, command == u"list" ? "list PKG" : "verify PKG");
    context = dux::ToUtf8(args[0]) + ": ";
    return command == u"list" ? vornpack::List(options, fs::path(args[0]))
                              : vornpack::Verify(options, fs::path(args[0]));
  }
  if (command == u"cat") {
    need(2, "cat PKG NAME");
    context = dux::ToUtf8(args[0]) + ": ";
    return vornpack::Cat(options, fs::path(args[0]), args[1]);
  }
  throw UsageError{"unknown command \"" + dux::ToUtf8(command) + "\""};
}

int Main(std::vector<String> args) {
  std::string context;
  try {
    return Run(std::move(args), context);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "vornpack: %s (see vornpack --help)\n", e.message.c_str());
    return 2;
  } catch (const std::exception& e) {
    // The context names the file being worked on, or is empty if the failure came before it was
    // set.
    std::fprintf(stderr, "vornpack: %s%s\n", context.c_str(), e.what());
    return 1;
  }
}

}  // namespace

// Converts the command-line arguments to dux Strings; Main's result becomes the process's exit
// status.
int main(int argc, char** argv) { return Main(dux::ProgramArguments(argc, argv)); }
