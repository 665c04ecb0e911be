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

// `environment` ("NAME=value" entries) with `settings` added through
// GIT_CONFIG_COUNT, GIT_CONFIG_KEY_<n> and GIT_CONFIG_VALUE_<n>, after the
// user's own, which keep their numbers and still reach git; the later
// settings win. This keeps git's argument list as it is. Left unchanged
// when GIT_CONFIG_COUNT holds anything but decimal digits: git refuses that
// itself, whatever is added.
std::vector<std::string> WithGitSettings(std::vector<std::string> environment,
                                         std::span<const GitSetting> settings);

// This process's environment, entry by entry.
std::vector<std::string> ProcessEnvironment();

}  // namespace commitform

#endif  // COMMITFORM_COMMIT_GIT_SETTINGS_H_
