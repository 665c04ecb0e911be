#ifndef COMMITFORM_ENTRY_FLAGS_H_
#define COMMITFORM_ENTRY_FLAGS_H_

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace commitform {

// A boolean command-line option; false until the command line sets it.
struct BoolFlag {
  std::string_view name;  // without dashes
  std::string_view usage;
  bool value = false;
  // Set to true, it ends the options, and every argument after it is its
  // own, whatever it looks like (FlagParse::operands); it needs at least
  // one. Set to false, it is an option like any other.
  bool takes_operands = false;
};

struct FlagParse {
  enum class Outcome {
    kOk,     // options parsed; anything after them is ignored
    kHelp,   // -h or -help: show the usage listing, exit 0
    kError,  // show `error`, then the usage listing, exit 2
  };
  Outcome outcome = Outcome::kOk;
  std::string error;  // one line, without its line feed
  // The arguments after the option that takes operands, when one was set.
  std::span<const std::string_view> operands;
};

// Parses `args` (the command line after the program name) into `flags`.
//
// Options are written "-name", "--name", "-name=value" or "--name=value"; a
// value must be one of 1 t T TRUE true True 0 f F FALSE false False and is
// never taken from the next argument. "--" ends the options and is consumed;
// an empty argument, a lone "-" or one without a leading "-" ends them and is
// not. Repeated options: the last wins. The first bad argument stops parsing.
// An option that takes operands, set to true, ends them too: the arguments
// after it are its operands, and there must be one at least.
FlagParse ParseFlags(std::span<BoolFlag> flags,
                     std::span<const std::string_view> args);

// The program's options, in the order they are declared: -amend, -S and
// -author, then -hook, which takes the arguments git gives its
// prepare-commit-msg hook.
inline constexpr size_t kProgramFlagCount = 4;
std::array<BoolFlag, kProgramFlagCount> ProgramFlags();

// The usage listing: a "Usage of <program>:" line, then each option sorted by
// name with its usage text.
std::string FlagUsage(std::string_view program,
                      std::span<const BoolFlag> flags);

}  // namespace commitform

#endif  // COMMITFORM_ENTRY_FLAGS_H_
