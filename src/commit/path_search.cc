/*
 * Looks for a program in a colon-separated directory list without starting a shell. FindProgram
 * splits the list, joins each entry with the name, cleans the result as text and only then asks
 * the file system about it. The first executable candidate ends the search, as a result or as a
 * refusal. The list is a parameter, so a caller may pass ProcessSearchPath's value or its own.
 */
#include "commit/path_search.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace commitform {
namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat info;
  // Directories must be ruled out here, because their execute bit means permission to enter and
  // would satisfy the check below.
  if (stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
  return faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) == 0;
}

// Splits at every ":"; an empty list has no entries at all, while empty
// entries inside it are kept.
std::vector<std::string_view> SplitSearchPath(std::string_view list) {
  // The entries are views into the caller's text, which must outlive them. "a::b" gives "a", ""
  // and "b".
  std::vector<std::string_view> entries;
  if (list.empty()) return entries;
  for (;;) {
    size_t colon = list.find(':');
    entries.push_back(list.substr(0, colon));
    if (colon == std::string_view::npos) return entries;
    list.remove_prefix(colon + 1);
  }
}

}  // namespace

std::string CleanPath(std::string_view path) {
  const bool rooted = path.starts_with('/');
  std::vector<std::string_view> kept;
  size_t leading_dotdots = 0;  // ".." that a relative path cannot drop
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view element = path.substr(0, slash);
    path.remove_prefix(slash == std::string_view::npos ? path.size()
                                                       : slash + 1);
    if (element.empty() || element == ".") continue;
    if (element == "..") {
      // True only when the last kept element is an ordinary name, which ".." may cancel. For
      // "a/../../b", "a" is dropped, the second ".." is kept and counted, and the result is
      // "../b".
      if (kept.size() > leading_dotdots) {
        kept.pop_back();
      } else if (!rooted) {
        kept.push_back(element);
        ++leading_dotdots;
      }
      continue;
    }
    kept.push_back(element);
  }
  std::string clean = rooted ? "/" : "";
  for (size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) clean.push_back('/');
    clean.append(kept[i]);
  }
  return clean.empty() ? "." : clean;
}

Status FindProgram(std::string_view name, std::string_view search_path,
                   std::string* found) {
  for (std::string_view dir : SplitSearchPath(search_path)) {
    // Without this an empty entry would join to "/git", an absolute path, instead of "./git",
    // which cleans to "git" and is refused below.
    if (dir.empty()) dir = ".";
    std::string candidate =
        CleanPath(std::string(dir) + "/" + std::string(name));
    if (!IsExecutableFile(candidate)) continue;
    // Tested after the executable check, so a relative entry lacking the program is merely
    // skipped, while one that has it stops the search even if a later absolute entry would do.
    if (!candidate.starts_with('/')) {
      return Status::Failure(
          "exec: \"" + std::string(name) +
              "\": cannot run executable found relative to current directory",
          Status::Kind::kCannotRun);
    }
    *found = std::move(candidate);
    return Status::Ok();
  }
  return Status::Failure(
      "exec: \"" + std::string(name) + "\": executable file not found in $PATH",
      Status::Kind::kNotFound);
}

std::string ProcessSearchPath() {
  const char* path = std::getenv("PATH");
  return path != nullptr ? path : "";
}

}  // namespace commitform
