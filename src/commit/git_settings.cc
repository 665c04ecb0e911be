#include "commit/git_settings.h"

#include <algorithm>
#include <optional>

extern char** environ;

namespace commitform {
namespace {

constexpr std::string_view kCountName = "GIT_CONFIG_COUNT";

std::string_view NameOf(std::string_view entry) {
  return entry.substr(0, entry.find('='));
}

// The number of settings the user passes already; nullopt when git would
// refuse the count. Empty counts as none, as git reads it.
std::optional<size_t> UserCount(const std::vector<std::string>& environment) {
  for (const std::string& entry : environment) {
    if (NameOf(entry) != kCountName) continue;
    const std::string_view value =
        std::string_view(entry).substr(kCountName.size() + 1);
    size_t count = 0;
    for (char c : value) {
      if (c < '0' || c > '9' || count > 100000) return std::nullopt;
      count = count * 10 + static_cast<size_t>(c - '0');
    }
    return count;
  }
  return 0;
}

}  // namespace

std::vector<std::string> WithGitSettings(std::vector<std::string> environment,
                                         std::span<const GitSetting> settings) {
  const std::optional<size_t> user = UserCount(environment);
  if (!user || settings.empty()) return environment;
  std::vector<std::string> added;
  for (size_t i = 0; i < settings.size(); ++i) {
    const std::string n = std::to_string(*user + i);
    added.push_back("GIT_CONFIG_KEY_" + n + "=" + std::string(settings[i].key));
    added.push_back("GIT_CONFIG_VALUE_" + n + "=" +
                    std::string(settings[i].value));
  }
  // Entries of the same names beyond the user's count are not git's yet, but
  // would shadow the added ones.
  std::erase_if(environment, [&](const std::string& entry) {
    const std::string_view name = NameOf(entry);
    return name == kCountName ||
           std::any_of(added.begin(), added.end(),
                       [&](const std::string& a) { return NameOf(a) == name; });
  });
  environment.push_back(std::string(kCountName) + "=" +
                        std::to_string(*user + settings.size()));
  environment.insert(environment.end(), added.begin(), added.end());
  return environment;
}

std::vector<std::string> ProcessEnvironment() {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    environment.emplace_back(*entry);
  }
  return environment;
}

}  // namespace commitform
