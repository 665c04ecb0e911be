/*
 * Parses boolean options and lists them, both from the caller's table. ParseFlags walks the
 * arguments once, splits each into dashes, name and optional value, and writes to the matching
 * entry as it goes; values set before a bad argument or a help request therefore stay set.
 * FlagUsage only reads the table.
 */
#include "entry/flags.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "entry/quote.h"

namespace commitform {
namespace {

std::optional<bool> ParseBool(std::string_view value) {
  for (std::string_view t : {"1", "t", "T", "TRUE", "true", "True"}) {
    if (value == t) return true;
  }
  for (std::string_view f : {"0", "f", "F", "FALSE", "false", "False"}) {
    if (value == f) return false;
  }
  return std::nullopt;
}

FlagParse Error(std::string text) {
  return {FlagParse::Outcome::kError, std::move(text)};
}

}  // namespace

FlagParse ParseFlags(std::span<BoolFlag> flags,
                     std::span<const std::string_view> args) {
  for (std::string_view arg : args) {
    // The length test comes first so that arg[1] below exists.
    if (arg.size() < 2 || arg[0] != '-') break;
    size_t dashes = 1;
    if (arg[1] == '-') {
      if (arg.size() == 2) break;  // "--"
      dashes = 2;
    }
    std::string_view name = arg.substr(dashes);
    if (name.empty() || name[0] == '-' || name[0] == '=') {
      return Error("bad flag syntax: " + std::string(arg));
    }
    // Stays nullopt without an "=", which sets the option; "-S=" gives an empty value instead, and
    // ParseBool rejects that.
    std::optional<std::string_view> value;
    // The name ends at the first "=" after its first character.
    if (size_t eq = name.find('=', 1); eq != std::string_view::npos) {
      // The value is cut before name is shortened, as both come from the same view: "S=1=1" gives
      // "1=1", then "S".
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    auto flag = std::find_if(flags.begin(), flags.end(),
                             [&](const BoolFlag& f) { return f.name == name; });
    if (flag == flags.end()) {
      // Reached only for names the table lacks, so a table may declare its own "h". A value is
      // ignored: "-h=false" still asks for help.
      if (name == "help" || name == "h") return {FlagParse::Outcome::kHelp, ""};
      return Error("flag provided but not defined: -" + std::string(name));
    }
    if (!value) {
      flag->value = true;
    } else if (std::optional<bool> parsed = ParseBool(*value)) {
      flag->value = *parsed;
    } else {
      return Error("invalid boolean value " + Quote(*value) + " for -" +
                   std::string(name) + ": parse error");
    }
  }
  return {};
}

std::string FlagUsage(std::string_view program,
                      std::span<const BoolFlag> flags) {
  std::vector<const BoolFlag*> sorted;
  // Sorting pointers leaves the caller's table in its own order.
  for (const BoolFlag& flag : flags) sorted.push_back(&flag);
  std::sort(
      sorted.begin(), sorted.end(),
      [](const BoolFlag* a, const BoolFlag* b) { return a->name < b->name; });

  std::string usage = "Usage of " + std::string(program) + ":\n";
  for (const BoolFlag* flag : sorted) {
    // The two spaces and the dash take three bytes, so a name of more than one byte passes the
    // limit of 4; a single non-ASCII letter does too.
    std::string entry = "  -" + std::string(flag->name);
    // Short entries keep their usage on the same line.
    entry += entry.size() <= 4 ? "\t" : "\n    \t";
    usage += entry;
    usage.append(flag->usage).push_back('\n');
  }
  return usage;
}

}  // namespace commitform
