#include "base/process.h"

#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <thread>

#include "base/error.h"
#include "base/file_descriptor.h"
#include "base/files.h"
#include "base/text.h"

namespace osprey {
namespace {

// The child's standard streams are files in memory. Unlike pipes they never fill up, so nobody has to drain them.
FileDescriptor MakeStream(std::string_view contents = {}) {
  FileDescriptor stream{memfd_create("wxosprey", MFD_CLOEXEC)};
  if (!stream.IsOpen() || !stream.Write(contents) || lseek(stream.number(), 0, SEEK_SET) != 0)
    FailWithErrno("prepare", "a program's input and output");
  return stream;
}

// Our environment with the request's entries put over it: a name given there replaces ours.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& additions) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) result.emplace_back(*entry);
  auto name_of = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
  for (const std::string& added : additions) {
    std::erase_if(result, [&](const std::string& kept) { return name_of(kept) == name_of(added); });
    result.push_back(added);
  }
  return result;
}

// The child leads a process group, so that ending it also ends what it has started.
pid_t Spawn(const ProcessRequest& request, const std::array<int, 3>& streams) {
  std::vector<std::string> words = request.arguments;
  // Else the failed change of folder would be reported as the program missing.
  std::error_code ignored;
  if (!request.folder.empty() && !std::filesystem::is_directory(request.folder, ignored))
    throw Error{Sprintf("The folder \"%s\" to start %s in does not exist.", ToUtf8(request.folder.string()), words[0])};
  std::vector<char*> arguments;
  for (std::string& word : words) arguments.push_back(word.data());
  arguments.push_back(nullptr);
  std::vector<std::string> variables = ChildEnvironment(request.environment);
  std::vector<char*> environment;
  for (std::string& variable : variables) environment.push_back(variable.data());
  environment.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int i = 0; i < 3; ++i) posix_spawn_file_actions_adddup2(&actions, streams[i], i);
  if (!request.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, request.folder.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // This program ignores the file-size signal, so that its own writes fail with a reason; the child gets it back.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGXFSZ);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);

  pid_t id = 0;
  const int problem = posix_spawnp(&id, arguments[0], &actions, &attributes, arguments.data(), environment.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  errno = problem;
  if (problem != 0) FailWithErrno("start", words[0]);
  return id;
}

}  // namespace

struct ChildProcess::State {
  FileDescriptor output = MakeStream();
  FileDescriptor errors = MakeStream();
  pid_t id = 0;
  std::optional<int> status;
  bool detached = false;

  bool Reap(int options) {
    while (!status) {
      int raw = 0;
      const pid_t ended = waitpid(id, &raw, options);
      if (ended == 0) return false;
      if (ended == id) {
        status = WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : WEXITSTATUS(raw);
      } else if (errno != EINTR) {
        status = 255;  // reaped elsewhere, so its success is unknown
      }
    }
    return true;
  }
};

ChildProcess::ChildProcess(const ProcessRequest& request) : state_{std::make_unique<State>()} {
  if (request.arguments.empty()) throw Error{"No program is given to start"};
  const FileDescriptor input = MakeStream(request.input);
  state_->id = Spawn(request, {input.number(), state_->output.number(), state_->errors.number()});
}

ChildProcess::~ChildProcess() {
  if (state_->Reap(WNOHANG)) return;
  if (state_->detached) {
    std::thread{[id = state_->id] { waitpid(id, nullptr, 0); }}.detach();
    return;
  }
  kill(-state_->id, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    if (state_->Reap(WNOHANG)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds{5});
  }
  kill(-state_->id, SIGKILL);
  state_->Reap(0);
}

std::optional<ProcessResult> ChildProcess::Poll() {
  if (!state_->Reap(WNOHANG)) return std::nullopt;
  return Wait();
}

ProcessResult ChildProcess::Wait() {
  state_->Reap(0);
  return {*state_->status, state_->output.ReadAll(), state_->errors.ReadAll()};
}

void ChildProcess::Detach() { state_->detached = true; }

ProcessResult RunProcess(const ProcessRequest& request) { return ChildProcess{request}.Wait(); }

std::string ErrorsForMessage(std::string_view errors, const Path& keep) {
  constexpr std::size_t kShownBytes = 4096;
  errors = Trim(errors);
  if (errors.size() <= kShownBytes) return std::string{errors};
  std::size_t start = errors.size() - kShownBytes;
  if (const std::size_t line = errors.find('\n', start); line != errors.npos && line + 1 < errors.size())
    start = line + 1;  // from the start of a line
  while (start < errors.size() && (static_cast<unsigned char>(errors[start]) & 0xC0) == 0x80) ++start;  // UTF-8
  std::string note;
  try {
    WriteFileSafely(keep, errors);
    note = Sprintf("The whole of it (%d bytes) is in \"%s\".", errors.size(), ToUtf8(keep.string()));
  } catch (const Error& problem) {
    note = Sprintf("The whole of it (%d bytes) could not be kept: %s", errors.size(), problem.what());
  }
  return Sprintf("... (the last lines)\n%s\n%s", errors.substr(start), note);
}

std::vector<std::string> SplitCommand(std::string_view command) {
  std::vector<std::string> words;
  bool inWord = false;
  char quote = 0;
  for (const char c : command) {
    if (quote == 0 && IsSpace(c)) {
      inWord = false;
      continue;
    }
    if (!std::exchange(inWord, true)) words.emplace_back();
    if (quote == 0 && (c == '"' || c == '\'')) {
      quote = c;
    } else if (c == quote) {
      quote = 0;
    } else {
      words.back() += c;
    }
  }
  return words;
}

}  // namespace osprey
