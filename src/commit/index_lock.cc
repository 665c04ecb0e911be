#include "commit/index_lock.h"

#include <sys/stat.h>

#include <new>
#include <thread>

namespace commitform {

std::string LockOf(std::string_view index) {
  return std::string(index) + ".lock";
}

bool LockExists(const std::string& lock) {
  struct stat info;
  return lstat(lock.c_str(), &info) == 0;
}

bool NamesLock(std::string_view words, std::string_view lock) {
  if (lock.empty()) return false;
  for (size_t at = words.find(lock); at != std::string_view::npos;
       at = words.find(lock, at + 1)) {
    const size_t end = at + lock.size();
    if (at > 0 && words[at - 1] == '\'' && end < words.size() &&
        words[end] == '\'') {
      return true;
    }
  }
  return false;
}

bool StoppedAtLock(int exit_status, std::string_view words,
                   std::string_view lock) {
  return exit_status == 128 && NamesLock(words, lock);
}

void WaitWhileLocked(const std::string& lock,
                     std::chrono::steady_clock::time_point deadline) {
  do {
    std::this_thread::sleep_for(kLockPoll);
  } while (LockExists(lock) && std::chrono::steady_clock::now() < deadline);
}

// git writes its failure to take the lock in one piece, before anything
// else, so the first piece read tells: only one whose first line names the
// lock is held back.
void LockHeldReport::Take(std::string_view piece) {
  if (passed_) {
    shown_.Take(piece);
    return;
  }
  if (held_.empty()) {
    const std::string_view first_line = piece.substr(0, piece.find('\n'));
    if (!NamesLock(first_line, lock_)) {
      Release();
      shown_.Take(piece);
      return;
    }
  }
  try {
    held_.append(piece);
  } catch (const std::bad_alloc&) {
    cut_ = true;
  }
}

void LockHeldReport::Release() {
  passed_ = true;
  if (!held_.empty()) shown_.Take(held_);
  held_.clear();
}

void LockHeldReport::Finish() {
  Release();
  shown_.Finish();
}

void LockHeldReport::Abandon() {
  held_.clear();
  passed_ = true;
  shown_.Abandon();
}

ProcessResult RunWhileLocked(const std::string& lock, Report& report,
                             const std::function<ProcessResult(Report&)>& run) {
  const auto deadline = std::chrono::steady_clock::now() + kLockPatience;
  for (;;) {
    LockHeldReport attempt(report, lock);
    ProcessResult result = run(attempt);
    if (!result.status.ok() || result.signal != 0 || !attempt.HeldAtLock() ||
        !StoppedAtLock(result.exit_status, attempt.held(), lock) ||
        std::chrono::steady_clock::now() >= deadline) {
      attempt.Release();
      return result;
    }
    WaitWhileLocked(lock, deadline);
  }
}

}  // namespace commitform
