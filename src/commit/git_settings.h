#ifndef COMMITFORM_COMMIT_GIT_SETTINGS_H_
#define COMMITFORM_COMMIT_GIT_SETTINGS_H_

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace commitform {

// One configuration setting for a single run of git.
struct GitSetting {
  std::string_view key;
  std::string_view value;
};

// What the commit needs whatever the user's configuration says: the message
// cleaned of white space only, so that lines starting with a comment
// character stay, and recorded as the UTF-8 it is, with no encoding header
// that would have it read as something else.
inline constexpr GitSetting kCommitSettings[] = {
    {"commit.cleanup", "whitespace"},
    {"i18n.commitEncoding", "UTF-8"},
};

// `environment` ("NAME=value" entries) with `settings` added where git reads
// configuration last of all: GIT_CONFIG_PARAMETERS, where `git -c` leaves
// its options for the gits it starts, after the entries already there. So
// they win over every file (system, global, repository, and what those
// include), over GIT_CONFIG_COUNT whatever form its count takes, and over
// the user's own `git -c`; the user's other settings still reach git, and
// git's argument list stays as it is. Left unchanged when
// GIT_CONFIG_PARAMETERS holds what git cannot read: git refuses that
// itself, whatever is added.
std::vector<std::string> WithGitSettings(std::vector<std::string> environment,
                                         std::span<const GitSetting> settings);

// Whether git reads `parameters` as a list of settings: each entry quoted
// as `git -c` quotes it ('key=value', 'key'='value' or 'key'=, a quote
// inside written '\''), entries apart by white space, none before the first.
bool GitReadsParameters(std::string_view parameters);

// This process's environment, entry by entry.
std::vector<std::string> ProcessEnvironment();

}  // namespace commitform

#endif  // COMMITFORM_COMMIT_GIT_SETTINGS_H_
