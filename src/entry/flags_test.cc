#include "entry/flags.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace commitform {
namespace {

using Outcome = FlagParse::Outcome;

struct ParseCase {
  std::vector<std::string_view> args;
  Outcome outcome;
  std::string error;  // checked for kError only
  bool amend = false;
  bool sign = false;
  bool author = false;
  bool hook = false;
  std::vector<std::string_view> operands = {};
};

// googletest finds this function through the parameter's namespace and uses it to print a failing
// row, which would otherwise appear as raw bytes. The quotes keep an empty argument visible.
void PrintTo(const ParseCase& c, std::ostream* os) {
  *os << "args {";
  for (std::string_view arg : c.args) *os << " \"" << arg << "\"";
  *os << " }";
}

class ParseFlagsTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseFlagsTest, OutcomeErrorAndValues) {
  const ParseCase& c = GetParam();
  std::array<BoolFlag, kProgramFlagCount> flags = ProgramFlags();
  FlagParse parse = ParseFlags(flags, c.args);
  ASSERT_EQ(parse.outcome, c.outcome);
  if (c.outcome == Outcome::kError) {
    EXPECT_EQ(parse.error, c.error);
    return;
  }
  EXPECT_EQ(parse.error, "");
  if (c.outcome == Outcome::kOk) {
    EXPECT_EQ(flags[0].value, c.amend) << "-amend";
    EXPECT_EQ(flags[1].value, c.sign) << "-S";
    EXPECT_EQ(flags[2].value, c.author) << "-author";
    EXPECT_EQ(flags[3].value, c.hook) << "-hook";
    EXPECT_EQ(std::vector<std::string_view>(parse.operands.begin(),
                                            parse.operands.end()),
              c.operands);
  }
}

constexpr Outcome kOk = Outcome::kOk;
constexpr Outcome kHelp = Outcome::kHelp;
constexpr Outcome kError = Outcome::kError;

// The parser drops the typed dashes and puts back one, so "--bogus=1" is reported as "-bogus".
std::string Undefined(std::string_view name) {
  return "flag provided but not defined: -" + std::string(name);
}
// Here the whole argument is repeated as typed, dashes and value included.
std::string BadSyntax(std::string_view arg) {
  return "bad flag syntax: " + std::string(arg);
}

// In "--a=b=c" the dashes go first, then the first "=" splits "a" from "b=c", and the unknown name
// is reported before the value is looked at. In "---x" two dashes are removed and the name left is
// "-x", whose leading dash is refused.
INSTANTIATE_TEST_SUITE_P(
    DashesAndNames, ParseFlagsTest,
    testing::Values(
        ParseCase{{}, kOk, ""},
        ParseCase{{"-amend"}, kOk, "", true, false, false},
        ParseCase{{"--amend"}, kOk, "", true, false, false},
        ParseCase{{"-S"}, kOk, "", false, true, false},
        ParseCase{{"--S"}, kOk, "", false, true, false},
        ParseCase{{"-author"}, kOk, "", false, false, true},
        ParseCase{{"-amend", "--S", "-author"}, kOk, "", true, true, true},
        // Names match exactly: no other case, no abbreviation.
        ParseCase{{"-s"}, kError, Undefined("s")},
        ParseCase{{"-Amend"}, kError, Undefined("Amend")},
        ParseCase{{"-am"}, kError, Undefined("am")},
        ParseCase{{"-amendx"}, kError, Undefined("amendx")},
        // Reported without the dashes and without the value.
        ParseCase{{"--bogus=1"}, kError, Undefined("bogus")},
        ParseCase{{"--a=b=c"}, kError, Undefined("a")},
        ParseCase{{"-是"}, kError, Undefined("是")},
        // The name may not be empty or begin with "-" or "=".
        ParseCase{{"---x"}, kError, BadSyntax("---x")},
        ParseCase{{"---"}, kError, BadSyntax("---")},
        ParseCase{{"-=x"}, kError, BadSyntax("-=x")},
        ParseCase{{"--=x"}, kError, BadSyntax("--=x")},
        ParseCase{{"-="}, kError, BadSyntax("-=")},
        ParseCase{{"---S"}, kError, BadSyntax("---S")}));

// Options start out false, so "-author=false" alone shows just that the spelling is accepted; the
// rows that set -S first show that it takes effect. In the last row the expected text is a raw
// string: the argument's single byte 0xff appears as the four characters \xff and its line feed as
// \n, which keeps the error on one line.
INSTANTIATE_TEST_SUITE_P(
    BoolValues, ParseFlagsTest,
    testing::Values(
        ParseCase{{"-S=1"}, kOk, "", false, true, false},
        ParseCase{{"-S=t"}, kOk, "", false, true, false},
        ParseCase{{"-S=T"}, kOk, "", false, true, false},
        ParseCase{{"-S=TRUE"}, kOk, "", false, true, false},
        ParseCase{{"-S=true"}, kOk, "", false, true, false},
        ParseCase{{"--S=True"}, kOk, "", false, true, false},
        // The false spellings must clear a value that is already set.
        ParseCase{{"-S", "-S=0"}, kOk, ""}, ParseCase{{"-S", "-S=f"}, kOk, ""},
        ParseCase{{"-S", "-S=F"}, kOk, ""},
        ParseCase{{"-S", "-S=FALSE"}, kOk, ""},
        ParseCase{{"-S", "-S=false"}, kOk, ""},
        ParseCase{{"-S", "--S=False"}, kOk, ""},
        ParseCase{{"-author=false"}, kOk, ""},
        ParseCase{{"--amend=true", "-author=0"}, kOk, "", true, false, false},
        // Repeated options: the last one wins.
        ParseCase{{"-S", "-S=false", "-S=0"}, kOk, ""},
        ParseCase{{"-S=false", "-S"}, kOk, "", false, true, false},
        ParseCase{{"-amend", "-amend", "--amend"}, kOk, "", true, false, false},
        // A value is never taken from the next argument; that argument ends
        // the options.
        ParseCase{{"-amend", "false", "-S"}, kOk, "", true, false, false},
        ParseCase{{"-S=yes"},
                  kError,
                  R"(invalid boolean value "yes" for -S: parse error)"},
        ParseCase{
            {"-S="}, kError, R"(invalid boolean value "" for -S: parse error)"},
        ParseCase{{"-S=tRUE"},
                  kError,
                  R"(invalid boolean value "tRUE" for -S: parse error)"},
        ParseCase{{"-S= 1"},
                  kError,
                  R"(invalid boolean value " 1" for -S: parse error)"},
        // Everything after the first "=" is the value.
        ParseCase{{"-S==1"},
                  kError,
                  R"(invalid boolean value "=1" for -S: parse error)"},
        ParseCase{{"-S=1=1"},
                  kError,
                  R"(invalid boolean value "1=1" for -S: parse error)"},
        // Always one dash before the name, however many were typed.
        ParseCase{{"--amend=no"},
                  kError,
                  R"(invalid boolean value "no" for -amend: parse error)"},
        // The value is quoted with escapes.
        ParseCase{{"-author=a\"b\\c\n\xff是"},
                  kError,
                  R"(invalid boolean value "a\"b\\c\n\xff是" for -author: )"
                  "parse error"}));

// The arguments after the stopping one are chosen to change the result if they were read: "-S"
// would set a value, "-bogus" and "---" would be errors, "-h" would ask for help. ParseFlags does
// not report where it stopped, so these rows cannot tell a consumed "--" from a lone "-" left in
// place.
INSTANTIATE_TEST_SUITE_P(
    EndOfOptions, ParseFlagsTest,
    testing::Values(
        // "--", an empty argument, a lone "-" or a non-option argument end
        // the options; nothing after them is looked at, not even errors.
        ParseCase{{"--", "-S"}, kOk, ""}, ParseCase{{"--", "-bogus"}, kOk, ""},
        ParseCase{{"-", "-S"}, kOk, ""}, ParseCase{{"", "-S"}, kOk, ""},
        ParseCase{{"file", "-S"}, kOk, ""},
        ParseCase{{"false", "---"}, kOk, ""},
        ParseCase{{"-amend", "--", "-S"}, kOk, "", true, false, false},
        ParseCase{
            {"-S", "message", "-bogus", "-h"}, kOk, "", false, true, false}));

// Help and errors both return at once, so the earlier argument decides: "-h -bogus" is help and
// "-bogus -h" is an error. The value in "--h=false" is never parsed as a boolean, because "h" is
// not in the table.
INSTANTIATE_TEST_SUITE_P(
    HelpAndFirstError, ParseFlagsTest,
    testing::Values(
        ParseCase{{"-h"}, kHelp, ""}, ParseCase{{"--h"}, kHelp, ""},
        ParseCase{{"-help"}, kHelp, ""}, ParseCase{{"--help"}, kHelp, ""},
        ParseCase{{"-help=x"}, kHelp, ""}, ParseCase{{"--h=false"}, kHelp, ""},
        ParseCase{{"-h="}, kHelp, ""}, ParseCase{{"-author", "-h"}, kHelp, ""},
        ParseCase{{"-h", "-bogus"}, kHelp, ""},
        // Only "h" and "help" ask for help.
        ParseCase{{"-H"}, kError, Undefined("H")},
        ParseCase{{"-Help"}, kError, Undefined("Help")},
        ParseCase{{"-helpme"}, kError, Undefined("helpme")},
        // The first bad argument is the one reported.
        ParseCase{{"-x", "-y"}, kError, Undefined("x")},
        ParseCase{{"-author", "-x"}, kError, Undefined("x")},
        ParseCase{{"-S=yes", "-zz"},
                  kError,
                  R"(invalid boolean value "yes" for -S: parse error)"},
        ParseCase{{"-zz", "---"}, kError, Undefined("zz")},
        ParseCase{{"---", "-zz"}, kError, BadSyntax("---")},
        ParseCase{{"-bogus", "-h"}, kError, Undefined("bogus")}));

// The arguments after -hook are git's for the hook: a message file, then
// perhaps the source and the commit. They are taken as they are, whatever
// they look like; -hook set to false takes none.
INSTANTIATE_TEST_SUITE_P(
    HookOperands, ParseFlagsTest,
    testing::Values(
        ParseCase{{"-hook", ".git/COMMIT_EDITMSG"},
                  kOk,
                  "",
                  false,
                  false,
                  false,
                  true,
                  {".git/COMMIT_EDITMSG"}},
        ParseCase{{"--hook", "f", "commit", "HEAD"},
                  kOk,
                  "",
                  false,
                  false,
                  false,
                  true,
                  {"f", "commit", "HEAD"}},
        ParseCase{{"-S", "-hook=true", "-amend", "--", "-h", "-bogus", ""},
                  kOk,
                  "",
                  false,
                  true,
                  false,
                  true,
                  {"-amend", "--", "-h", "-bogus", ""}},
        ParseCase{{"-hook=false", "-amend"}, kOk, "", true, false, false},
        ParseCase{{"-hook=0", "file"}, kOk, ""},
        ParseCase{{"-hook", "-hook=false", "f"},
                  kOk,
                  "",
                  false,
                  false,
                  false,
                  true,
                  {"-hook=false", "f"}},
        ParseCase{{"-hook"}, kError, "flag needs an argument: -hook"},
        ParseCase{{"-S", "--hook=1"}, kError, "flag needs an argument: -hook"},
        ParseCase{{"-hook=yes", "f"},
                  kError,
                  R"(invalid boolean value "yes" for -hook: parse error)"},
        ParseCase{{"-Hook", "f"}, kError, Undefined("Hook")},
        ParseCase{{"-hoo", "f"}, kError, Undefined("hoo")},
        // Before -hook, the options are read as ever.
        ParseCase{{"-x", "-hook", "f"}, kError, Undefined("x")},
        ParseCase{{"-h", "-hook", "f"}, kHelp, ""},
        ParseCase{{"file", "-hook", "f"}, kOk, ""}));

TEST(FlagUsageTest, ProgramListingSortedByName) {
  std::array<BoolFlag, kProgramFlagCount> flags = ProgramFlags();
  EXPECT_EQ(FlagUsage("commitform", flags),
            "Usage of commitform:\n"
            "  -S\t对commit进行签名\n"
            "  -amend\n"
            "    \t覆盖上次提交信息\n"
            "  -author\n"
            "    \t关于本软件开发者\n"
            "  -hook\n"
            "    \t作为 git 的 prepare-commit-msg 钩子运行\n");
}

TEST(FlagUsageTest, ProgramNameAsInvoked) {
  std::array<BoolFlag, kProgramFlagCount> flags = ProgramFlags();
  std::string usage = FlagUsage("/usr/local/bin/commit form", flags);
  EXPECT_TRUE(usage.starts_with("Usage of /usr/local/bin/commit form:\n  -S\t"))
      << usage;
}

TEST(FlagUsageTest, OnlyOneLetterNamesShareTheirLine) {
  // "  -y" is four bytes and keeps its text on the line; "  -zz" is five.
  BoolFlag flags[] = {{"zz", "two"}, {"y", "one"}};
  // The table lists "zz" first, so this order also depends on the sort.
  EXPECT_EQ(FlagUsage("p", flags),
            "Usage of p:\n"
            "  -y\tone\n"
            "  -zz\n"
            "    \ttwo\n");
}

}  // namespace
}  // namespace commitform
