#include "base/system_call.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "support/fd_test_util.h"

namespace commitform {
namespace {

struct Outcome {
  int result;
  int error;  // errno after a result of -1
};

struct RetryCase {
  const char* name;
  std::vector<Outcome> outcomes;  // what each call gives, in turn
  int result;
  int error;
  size_t calls;
};

TEST(RetryOnInterruptTest, CallsAgainOnlyAfterAnInterruption) {
  const RetryCase cases[] = {
      {"success at once", {{5, 0}}, 5, 0, 1},
      {"zero is no failure", {{0, 0}}, 0, 0, 1},
      {"interrupted twice", {{-1, EINTR}, {-1, EINTR}, {7, 0}}, 7, 0, 3},
      {"other failure kept", {{-1, EAGAIN}, {3, 0}}, -1, EAGAIN, 1},
      {"failure after an interruption",
       {{-1, EINTR}, {-1, EIO}, {3, 0}},
       -1,
       EIO,
       2},
  };
  for (const RetryCase& c : cases) {
    SCOPED_TRACE(c.name);
    size_t calls = 0;
    // A success leaves errno as an earlier interruption set it.
    errno = EINTR;
    const int result = RetryOnInterrupt([&] {
      const Outcome& o = c.outcomes[calls++];
      if (o.result == -1) errno = o.error;
      return o.result;
    });
    EXPECT_EQ(result, c.result);
    if (c.result == -1) {
      EXPECT_EQ(errno, c.error);
    }
    EXPECT_EQ(calls, c.calls);
  }
}

std::atomic<int> signals_seen{0};
int write_on_signal = -1;  // the handler writes a byte here
void CountSignal(int) {
  ++signals_seen;
  if (write_on_signal >= 0) (void)!write(write_on_signal, "x", 1);
}

// SIGUSR1 is caught and held back from the thread, so that a test can make
// one wait and let it in through the wait's mask.
class WaitForTest : public ::testing::Test {
 protected:
  void SetUp() override {
    struct sigaction action = {};
    action.sa_handler = CountSignal;  // no SA_RESTART
    sigaction(SIGUSR1, &action, &previous_action_);
    sigset_t usr1;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &usr1, &previous_mask_);
    sigemptyset(&let_in_);
    signals_seen = 0;
    write_on_signal = -1;
  }
  void TearDown() override {
    // A signal still held back is taken while it is caught.
    pthread_sigmask(SIG_UNBLOCK, &let_in_usr1(), nullptr);
    sigaction(SIGUSR1, &previous_action_, nullptr);
    pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
  }
  static const sigset_t& let_in_usr1() {
    static sigset_t set = [] {
      sigset_t s;
      sigemptyset(&s);
      sigaddset(&s, SIGUSR1);
      return s;
    }();
    return set;
  }
  static void SendSignal() { pthread_kill(pthread_self(), SIGUSR1); }

  testing_util::Pipe pipe_;
  sigset_t let_in_;  // lets every signal in
  sigset_t previous_mask_;
  struct sigaction previous_action_;
};

TEST_F(WaitForTest, TellsWhatTheDescriptorCanTake) {
  EXPECT_EQ(WaitFor(pipe_.read_fd(), POLLIN, 0), 0) << "nothing to read yet";
  EXPECT_EQ(WaitFor(pipe_.read_fd(), POLLIN, 10), 0);
  pipe_.Write("x");
  EXPECT_EQ(WaitFor(pipe_.read_fd(), POLLIN, -1), POLLIN);
  pipe_.CloseWriter();
  EXPECT_EQ(WaitFor(pipe_.read_fd(), POLLIN, -1), POLLIN | POLLHUP);
}

TEST_F(WaitForTest, AnInterruptionEndsTheWaitOnlyWhereTheMaskLetsItIn) {
  SendSignal();
  // Held back: the wait runs out of time, the signal stays pending.
  EXPECT_EQ(WaitFor(pipe_.read_fd(), POLLIN, 0), 0);
  EXPECT_EQ(signals_seen, 0);
  errno = 0;
  EXPECT_EQ(WaitFor(pipe_.read_fd(), POLLIN, -1, &let_in_), -1);
  EXPECT_EQ(errno, EINTR);
  EXPECT_EQ(signals_seen, 1);
}

TEST_F(WaitForTest, RetriedWaitGoesOnAfterTheInterruption) {
  write_on_signal = pipe_.write_fd();
  SendSignal();
  int calls = 0;
  const int seen = RetryOnInterrupt([&] {
    ++calls;
    return WaitFor(pipe_.read_fd(), POLLIN, -1, &let_in_);
  });
  EXPECT_EQ(seen, POLLIN);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(signals_seen, 1);
}

}  // namespace
}  // namespace commitform
