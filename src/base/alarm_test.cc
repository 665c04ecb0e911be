#include "base/alarm.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>

#include "base/system_call.h"

namespace commitform {
namespace {

using std::chrono::milliseconds;

bool Readable(int fd, int timeout_ms) {
  const int events = WaitFor(fd, POLLIN, timeout_ms);
  return events > 0 && (events & POLLIN) != 0;
}

TEST(AlarmTest, ReadableFromItsMomentOn) {
  Alarm alarm;
  EXPECT_EQ(alarm.fd(), -1);
  ASSERT_TRUE(alarm.Set(Alarm::Clock::now() + milliseconds(200)));
  EXPECT_FALSE(Readable(alarm.fd(), 0));
  EXPECT_TRUE(Readable(alarm.fd(), 5000));
  // Set again, it waits for the new moment; one already past is at once.
  ASSERT_TRUE(alarm.Set(Alarm::Clock::now() + milliseconds(200)));
  EXPECT_FALSE(Readable(alarm.fd(), 0));
  ASSERT_TRUE(alarm.Set(Alarm::Clock::now() - milliseconds(1)));
  EXPECT_TRUE(Readable(alarm.fd(), 5000));
}

TEST(AlarmTest, DroppedBeforeItsMomentItStopsAtOnce) {
  const auto start = Alarm::Clock::now();
  {
    Alarm alarm;
    ASSERT_TRUE(alarm.Set(start + std::chrono::hours(1)));
  }
  EXPECT_LT(Alarm::Clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
}  // namespace commitform
