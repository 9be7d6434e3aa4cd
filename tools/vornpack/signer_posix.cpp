/*
 * Signs a Windows program by running osslsigncode as a child process found through PATH, with
 * arguments built from the options. The tool's output and errors are captured in a temporary log
 * file beside the output. When the tool exits with anything but zero, the log's text becomes the
 * exception message.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "dux/exception.h"
#include "dux/text.h"
#include "tools/vornpack/signer.h"

extern char** environ;

namespace vornpack {

void SignProgram(const SignOptions& options, const std::filesystem::path& in, const std::filesystem::path& out) {
  std::vector<std::string> args = {
      "osslsigncode", "sign", "-h", "sha256", "-certs", options.certificate.string(), "-key", options.key.string()};
  if (!options.timestamp.empty()) args.insert(args.end(), {"-ts", options.timestamp});
  args.insert(args.end(), {"-in", in.string(), "-out", out.string()});
  std::vector<char*> argv;
  // argv points into the strings held by args, so args must stay alive and unchanged until the
  // spawn has run.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  // Its words go to a file beside the output: the release prints one line of its own, and a failure says why.
  const std::string log = out.string() + ".log";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // File actions run in order: the log is opened as stdout first, then stderr is made a copy of
  // it, so both streams land in the same file.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "osslsigncode", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    throw dux::EInvalidOperation(u"Cannot start osslsigncode (the Debian package osslsigncode): " +
                                 dux::FromUtf8(std::strerror(spawned)));
  }
  int status = 0;
  // Calls waitpid again whenever a signal interrupts it.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  std::ifstream logFile(log);
  std::string words((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
  // The log is read and removed before the exit status is checked, so it is gone after both
  // success and failure.
  std::filesystem::remove(log);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r')) words.pop_back();
    throw dux::EInvalidOperation(u"osslsigncode could not sign " + in.u16string() + u": " + dux::FromUtf8(words));
  }
}

}  // namespace vornpack
