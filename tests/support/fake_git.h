#ifndef COMMITFORM_TESTS_SUPPORT_FAKE_GIT_H_
#define COMMITFORM_TESTS_SUPPORT_FAKE_GIT_H_

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "support/temp_dir.h"

namespace commitform::testing_util {

// A fixture with a fake git in a temporary directory's bin/: a shell script
// that records its arguments, one a line ("argv"), what its standard input
// is ("stdin") and the git settings in its environment ("env"), then runs
// what the test gives it.
class FakeGitTest : public testing::Test {
 protected:
  explicit FakeGitTest(std::string_view name) : dir_(name) {}

  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    std::filesystem::create_directory(dir_.Path("bin"));
  }

  // Installs bin/git, running `body` after recording what it was given.
  void WriteGit(const std::string& body, mode_t mode = 0755) {
    const std::string git = dir_.Path("bin/git");
    std::ofstream(git) << "#!/bin/sh\n"
                       << "printf '%s\\n' \"$@\" > '" << dir_.Path("argv")
                       << "'\n"
                       << "readlink /proc/$$/fd/0 > '" << dir_.Path("stdin")
                       << "'\n"
                       << "env | grep '^GIT_CONFIG' | sort > '"
                       << dir_.Path("env") << "'\n"
                       << body << "\n";
    ASSERT_EQ(chmod(git.c_str(), mode), 0);
  }

  // What the last run of the fake git recorded under `name`.
  std::string Recorded(const std::string& name) const {
    std::ifstream in(dir_.Path(name));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  TempDir dir_;
};

}  // namespace commitform::testing_util

#endif  // COMMITFORM_TESTS_SUPPORT_FAKE_GIT_H_
