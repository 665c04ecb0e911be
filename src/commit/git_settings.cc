#include "commit/git_settings.h"

#include <optional>

extern char** environ;

namespace commitform {
namespace {

constexpr std::string_view kParametersName = "GIT_CONFIG_PARAMETERS";

std::string_view NameOf(std::string_view entry) {
  return entry.substr(0, entry.find('='));
}

// White space as git's reading of the list sees it (the C locale's).
bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

// Steps over one quoted word at the start of `text` as git reads it: a
// quote, anything up to the next quote, and more of the same joined by \'
// or \! between them. False when the word is not closed.
bool SkipQuoted(std::string_view& text) {
  if (!text.starts_with('\'')) return false;
  for (;;) {
    const size_t close = text.find('\'', 1);
    if (close == std::string_view::npos) return false;
    text.remove_prefix(close + 1);
    if (text.size() >= 3 && text[0] == '\\' &&
        (text[1] == '\'' || text[1] == '!') && text[2] == '\'') {
      text.remove_prefix(2);  // on to the quote that opens the next part
      continue;
    }
    return true;
  }
}

// `text` quoted as a word of the list: inside quotes, with each quote and
// exclamation mark written outside them.
std::string Quoted(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'' || c == '!') {
      quoted += "'\\";
      quoted += c;
      quoted += '\'';
    } else {
      quoted += c;
    }
  }
  quoted += '\'';
  return quoted;
}

}  // namespace

bool GitReadsParameters(std::string_view parameters) {
  while (!parameters.empty()) {
    if (!SkipQuoted(parameters)) return false;  // the key, or 'key=value'
    if (parameters.starts_with('=')) {
      parameters.remove_prefix(1);
      // A value, or none for a setting that is only named (true).
      if (parameters.starts_with('\'') && !SkipQuoted(parameters)) {
        return false;
      }
    }
    if (!parameters.empty() && !IsSpace(parameters.front())) return false;
    while (!parameters.empty() && IsSpace(parameters.front())) {
      parameters.remove_prefix(1);
    }
  }
  return true;
}

std::vector<std::string> WithGitSettings(std::vector<std::string> environment,
                                         std::span<const GitSetting> settings) {
  if (settings.empty()) return environment;
  std::string* parameters = nullptr;
  for (std::string& entry : environment) {
    if (NameOf(entry) == kParametersName) {
      parameters = &entry;
      break;
    }
  }
  if (parameters == nullptr) {
    parameters = &environment.emplace_back(std::string(kParametersName) + "=");
  }
  const std::string_view given =
      std::string_view(*parameters).substr(kParametersName.size() + 1);
  if (!GitReadsParameters(given)) return environment;
  // Each as 'key=value', which every git that reads the list reads.
  std::string added;
  for (const GitSetting& setting : settings) {
    if (!given.empty() || !added.empty()) added += ' ';
    added +=
        Quoted(std::string(setting.key) + "=" + std::string(setting.value));
  }
  parameters->append(added);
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
