// What --stats counts, without a window: which presented frame answers an input, and the
// percentiles of the latencies.
#include <gtest/gtest.h>

#include <vector>

#include "host/window/stats.h"

namespace {

using host::InputLatency;
using host::PictureState;
using host::StatsClock;
using std::chrono::milliseconds;

const StatsClock::time_point kStart{};

TEST(InputLatencyTest, AKeyIsAnsweredByTheFirstFrameThatChangedAfterIt) {
  InputLatency latency;
  latency.KeyArrived(kStart, {5, 1});
  latency.Presented(kStart + milliseconds(2), {5, 1});  // a frame pending from before the key
  EXPECT_TRUE(latency.measured().empty());
  latency.Presented(kStart + milliseconds(7), {6, 1});
  latency.Presented(kStart + milliseconds(9), {7, 1});  // answered once only
  EXPECT_EQ(latency.measured(), std::vector<double>{7.0});
}

// A move shows at once (its picture before the handover is the one compared); a button change
// handed over with it counts from the picture after, so the move's frame does not answer it.
TEST(InputLatencyTest, PointerInputsCountFromTheirHandover) {
  InputLatency latency;
  latency.PointerArrived(kStart, false);
  latency.PointerArrived(kStart + milliseconds(1), true);
  latency.PointerArrived(kStart + milliseconds(1), true);  // held back by the pointer queue
  latency.PointerHandedOver(false, true, {3, 10}, {3, 11});
  latency.Presented(kStart + milliseconds(2), {3, 11});
  EXPECT_EQ(latency.measured(), std::vector<double>{2.0});
  latency.Presented(kStart + milliseconds(5), {4, 11});  // the press drew the button
  EXPECT_EQ(latency.measured(), (std::vector<double>{2.0, 4.0}));
  latency.Presented(kStart + milliseconds(6), {5, 11});  // the release is not handed over yet
  EXPECT_EQ(latency.measured().size(), 2u);
  latency.PointerHandedOver(true, true, {5, 11}, {5, 11});
  latency.Presented(kStart + milliseconds(9), {6, 11});
  EXPECT_EQ(latency.measured(), (std::vector<double>{2.0, 4.0, 8.0}));
}

// The pointer queue keeps only the last of moves waiting in a row; so does the count.
TEST(InputLatencyTest, MovesWaitingInARowCountAsTheLast) {
  InputLatency latency;
  latency.PointerArrived(kStart, false);
  latency.PointerArrived(kStart + milliseconds(3), false);
  latency.PointerHandedOver(true, false, {1, 1}, {1, 2});
  latency.Presented(kStart + milliseconds(5), {1, 2});
  EXPECT_EQ(latency.measured(), std::vector<double>{2.0});
}

// Settling drops the inputs that reached the machine and changed nothing; one still waiting in
// the pointer queue stays.
TEST(InputLatencyTest, InputsThatChangeNothingAreDroppedWhenTheHostSettles) {
  InputLatency latency;
  latency.KeyArrived(kStart, {1, 1});
  latency.PointerArrived(kStart, true);
  latency.PointerArrived(kStart, true);
  latency.PointerHandedOver(false, true, {1, 1}, {1, 1});
  latency.Settled();
  latency.Presented(kStart + milliseconds(30), {2, 1});
  EXPECT_TRUE(latency.measured().empty());
  latency.PointerHandedOver(true, true, {2, 1}, {2, 1});
  latency.Presented(kStart + milliseconds(40), {3, 1});
  EXPECT_EQ(latency.measured(), std::vector<double>{40.0});
}

// A long run's latencies take a fixed room: the count and the largest stay exact, and the
// percentiles of the sample stay close to the true ones.
TEST(LatencySummaryTest, AMillionLatenciesKeepAFixedSample) {
  host::LatencySummary summary;
  constexpr int kMany = 1000000;
  for (long long i = 0; i < kMany; ++i) summary.Add(static_cast<double>(i * 7919 % kMany) / 1000);
  EXPECT_EQ(summary.count(), static_cast<std::uint64_t>(kMany));
  EXPECT_EQ(summary.sample().size(), host::LatencySummary::kKept);
  EXPECT_DOUBLE_EQ(summary.max(), 999.999);
  EXPECT_NEAR(host::Percentile(summary.sample(), 50), 500, 25);
  EXPECT_NEAR(host::Percentile(summary.sample(), 99), 990, 5);
}

TEST(PercentileTest, NearestRank) {
  std::vector<double> hundred;
  for (int i = 100; i >= 1; --i) hundred.push_back(i);
  EXPECT_EQ(host::Percentile(hundred, 50), 50);
  EXPECT_EQ(host::Percentile(hundred, 99), 99);
  EXPECT_EQ(host::Percentile(hundred, 100), 100);
  EXPECT_EQ(host::Percentile({4.5}, 99), 4.5);
  EXPECT_EQ(host::Percentile({}, 50), 0);
}

}  // namespace
