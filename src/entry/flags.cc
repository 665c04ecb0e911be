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
  FlagParse parse;
  parse.outcome = FlagParse::Outcome::kError;
  parse.error = std::move(text);
  return parse;
}

}  // namespace

FlagParse ParseFlags(std::span<BoolFlag> flags,
                     std::span<const std::string_view> args) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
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
    std::optional<std::string_view> value;
    // The name ends at the first "=" after its first character.
    if (size_t eq = name.find('=', 1); eq != std::string_view::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    auto flag = std::find_if(flags.begin(), flags.end(),
                             [&](const BoolFlag& f) { return f.name == name; });
    if (flag == flags.end()) {
      if (name == "help" || name == "h") {
        FlagParse help;
        help.outcome = FlagParse::Outcome::kHelp;
        return help;
      }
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
    if (flag->takes_operands && flag->value) {
      if (i + 1 == args.size()) {
        return Error("flag needs an argument: -" + std::string(name));
      }
      FlagParse parse;
      parse.operands = args.subspan(i + 1);
      return parse;
    }
  }
  return {};
}

std::array<BoolFlag, kProgramFlagCount> ProgramFlags() {
  return {{
      {"amend", "覆盖上次提交信息"},
      {"S", "对commit进行签名"},
      {"author", "关于本软件开发者"},
      {"hook", "作为 git 的 prepare-commit-msg 钩子运行", false, true},
  }};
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
