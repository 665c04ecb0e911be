#include "line_editor/external_edit.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <string>

#include "base/scoped_fd.h"
#include "base/status.h"
#include "base/system_call.h"
#include "base/temp_file.h"
#include "base/whole_file.h"

extern char** environ;

namespace commitform {
namespace {

constexpr char kShell[] = "/bin/sh";
constexpr std::string_view kFilePrefix = "commitform_answer_";
// What sh says of a command it cannot find.
constexpr int kCommandNotFound = 127;
constexpr std::string_view kUnchanged = ", 回答未改变";

// The signals whose default action ends the process and that may come from
// outside while the editor runs: each removes the file first. Interrupt and
// quit are ignored meanwhile.
constexpr int kEndingSignals[] = {SIGHUP,  SIGTERM, SIGPIPE,   SIGALRM, SIGUSR1,
                                  SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF};
constexpr int kEditorsSignals[] = {SIGINT, SIGQUIT};

// For the signal handlers: the file's path while it exists.
char file_path[PATH_MAX];
volatile sig_atomic_t file_exists = 0;
struct sigaction passed_on[std::size(kEndingSignals)];

// Removes the file, then lets the signal act as it would have without this
// handler: it is raised again once the handler returns.
void RemoveFileAndPassOn(int signal_number) {
  const int saved_errno = errno;
  if (file_exists) unlink(file_path);
  file_exists = 0;
  for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
    if (kEndingSignals[i] == signal_number) {
      sigaction(signal_number, &passed_on[i], nullptr);
    }
  }
  raise(signal_number);  // held back until the handler returns
  errno = saved_errno;
}

// Holds every signal back for its lifetime: the file and the handlers'
// note of it change together.
class AllSignalsHeld {
 public:
  AllSignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous_);
  }
  AllSignalsHeld(const AllSignalsHeld&) = delete;
  AllSignalsHeld& operator=(const AllSignalsHeld&) = delete;
  ~AllSignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

 private:
  sigset_t previous_;
};

// The signals as the editor's run has them, for the object's lifetime:
// interrupt and quit ignored, and the ending signals removing the file.
class SignalsForTheRun {
 public:
  SignalsForTheRun() {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (size_t i = 0; i < std::size(kEditorsSignals); ++i) {
      sigaction(kEditorsSignals[i], &ignore, &editors_[i]);
    }
    struct sigaction remove = {};
    remove.sa_handler = RemoveFileAndPassOn;
    sigfillset(&remove.sa_mask);
    for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
      sigaction(kEndingSignals[i], nullptr, &passed_on[i]);
      // One ignored ends nothing, and stays ignored.
      installed_[i] = passed_on[i].sa_handler != SIG_IGN ||
                      (passed_on[i].sa_flags & SA_SIGINFO) != 0;
      if (installed_[i]) sigaction(kEndingSignals[i], &remove, nullptr);
    }
  }
  SignalsForTheRun(const SignalsForTheRun&) = delete;
  SignalsForTheRun& operator=(const SignalsForTheRun&) = delete;
  ~SignalsForTheRun() {
    for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
      if (installed_[i]) sigaction(kEndingSignals[i], &passed_on[i], nullptr);
    }
    for (size_t i = 0; i < std::size(kEditorsSignals); ++i) {
      sigaction(kEditorsSignals[i], &editors_[i], nullptr);
    }
  }

  // The signals the editor gets at their default action: those this process
  // ignores for itself.
  sigset_t EditorDefaults() const {
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGXFSZ);
    for (size_t i = 0; i < std::size(kEditorsSignals); ++i) {
      const bool found_ignored = editors_[i].sa_handler == SIG_IGN &&
                                 (editors_[i].sa_flags & SA_SIGINFO) == 0;
      if (!found_ignored) sigaddset(&defaults, kEditorsSignals[i]);
    }
    return defaults;
  }

 private:
  struct sigaction editors_[std::size(kEditorsSignals)];
  bool installed_[std::size(kEndingSignals)] = {};
};

// The file that holds the answer while the editor runs: a temporary file,
// made and removed with every signal held back, so that the handlers' note
// of it is always true.
class AnswerFile {
 public:
  AnswerFile() = default;
  AnswerFile(const AnswerFile&) = delete;
  AnswerFile& operator=(const AnswerFile&) = delete;
  ~AnswerFile() {
    AllSignalsHeld held;
    file_exists = 0;
    file_.reset();
  }

  // Creates it holding `text` and a line feed after it, as a file a text
  // editor saves ends.
  Status Create(std::string_view text) {
    {
      AllSignalsHeld held;
      if (Status s = TempFile::Create(TempDirectory(), kFilePrefix,
                                      SystemRandom, &file_);
          !s.ok()) {
        return s;
      }
      const std::string& path = file_->path();
      if (path.size() >= sizeof file_path) {
        file_.reset();
        return Status::FromErrno("open", path, ENAMETOOLONG);
      }
      path.copy(file_path, path.size());
      file_path[path.size()] = '\0';
      file_exists = 1;
    }
    if (Status s = file_->WriteAll(text); !s.ok()) return s;
    if (!text.empty()) return file_->WriteAll("\n");
    return Status::Ok();
  }

  const std::string& path() const { return file_->path(); }

 private:
  std::optional<TempFile> file_;
};

// Starts the shell on `command` with the file's path, as git starts its
// editor.
Status StartEditor(std::string_view command, const std::string& path,
                   const sigset_t& mask, const sigset_t& defaults, pid_t* pid) {
  std::string script(command);
  script.append(" \"$@\"");
  std::string name(command);
  std::string path_argument = path;
  char sh[] = "sh";
  char dash_c[] = "-c";
  char* argv[] = {
      sh, dash_c, script.data(), name.data(), path_argument.data(), nullptr};
  posix_spawnattr_t attributes;
  int error = posix_spawnattr_init(&attributes);
  if (error != 0) return Status::FromErrno("fork/exec", kShell, error);
  error = posix_spawnattr_setsigmask(&attributes, &mask);
  if (error == 0) error = posix_spawnattr_setsigdefault(&attributes, &defaults);
  if (error == 0) {
    error = posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  if (error == 0) {
    error = posix_spawn(pid, kShell, nullptr, &attributes, argv, environ);
  }
  posix_spawnattr_destroy(&attributes);
  if (error != 0) return Status::FromErrno("fork/exec", kShell, error);
  return Status::Ok();
}

// Waits for the editor with `mask`, so that a stop of the job stops this
// process too, and a continue or a resize is noted meanwhile.
Status WaitForEditor(pid_t pid, const sigset_t& mask, int* status) {
  sigset_t previous;
  pthread_sigmask(SIG_SETMASK, &mask, &previous);
  const pid_t waited =
      RetryOnInterrupt([&] { return waitpid(pid, status, 0); });
  const int error = errno;
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (waited < 0) return Status::FromErrno("wait", kShell, error);
  return Status::Ok();
}

std::string FileFailure(const Status& status) {
  return "编辑器的文件无法使用 (" + status.text() + ")" +
         std::string(kUnchanged);
}

std::string EndFailure(int status) {
  if (WIFSIGNALED(status)) {
    return "编辑器被信号 " + std::to_string(WTERMSIG(status)) + " 终止" +
           std::string(kUnchanged);
  }
  const int code = WEXITSTATUS(status);
  if (code == kCommandNotFound) return std::string(kNoEditorText);
  return "编辑器退出状态为 " + std::to_string(code) + std::string(kUnchanged);
}

}  // namespace

EditorRun RunEditor(std::string_view command, std::string_view text,
                    const sigset_t& editor_mask) {
  EditorRun run;
  SignalsForTheRun signals;
  AnswerFile file;
  if (Status created = file.Create(text); !created.ok()) {
    run.failure = FileFailure(created);
    return run;
  }
  pid_t pid = 0;
  if (!StartEditor(command, file.path(), editor_mask, signals.EditorDefaults(),
                   &pid)
           .ok()) {
    run.failure = std::string(kNoEditorText);
    return run;
  }
  int status = 0;
  if (Status waited = WaitForEditor(pid, editor_mask, &status); !waited.ok()) {
    run.failure = waited.text() + std::string(kUnchanged);
    return run;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    run.failure = EndFailure(status);
    return run;
  }
  std::string saved;
  if (Status read = ReadWholeFile(file.path(), &saved); !read.ok()) {
    run.failure = FileFailure(read);
    return run;
  }
  run.saved = std::move(saved);
  return run;
}

EditedAnswer AnswerFromEditor(std::string_view saved, bool paragraph) {
  if (saved.ends_with("\r\n")) {
    saved.remove_suffix(2);
  } else if (saved.ends_with('\n')) {
    saved.remove_suffix(1);
  }
  EditedAnswer answer;
  if (paragraph) {
    answer.text = saved;
    return answer;
  }
  const size_t end = saved.find('\n');
  if (end == std::string_view::npos) {
    answer.text = saved;
    return answer;
  }
  std::string_view first = saved.substr(0, end);
  if (first.ends_with('\r')) first.remove_suffix(1);
  answer.text = first;
  answer.cut =
      saved.substr(end).find_first_not_of("\r\n") != std::string_view::npos;
  return answer;
}

}  // namespace commitform
