/*
 * Fills a log past its bound and checks at each stage that the kept entries, the dropped count and
 * the lines handed to the sink agree. One log and one sink vector run through the whole test, so
 * the later totals build on the earlier writes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Log.h"

namespace wf {
namespace {

// Up to the bound every line is kept; past it the oldest go first and are counted, while
// the sink still sees every line.
TEST(Log, KeepsTheLastLinesAndCountsTheDropped) {
    Log log;
    std::vector<std::string> sunk;
    log.SetSink([&](const LogEntry& e) { sunk.push_back(e.message); });
    for (size_t i = 0; i < Log::kMaxEntries; ++i) {
        log.SetClock(static_cast<double>(i), i);
        log.Write(i % 3 == 0 ? LogLevel::Warning : LogLevel::Info, std::to_string(i));
    }
    EXPECT_EQ(log.Entries().size(), Log::kMaxEntries);
    EXPECT_EQ(log.Dropped(), 0u);
    EXPECT_EQ(log.Entries().front().message, "0");
    // Indices 0, 3, 6 and so on are warnings, so the count is a third rounded up: 4 entries would
    // give 2.
    EXPECT_EQ(log.Messages(LogLevel::Warning).size(), (Log::kMaxEntries + 2) / 3);

    const size_t extra = 2 * Log::kMaxEntries + 5;
    for (size_t i = 0; i < extra; ++i) {
        log.SetClock(0.0, Log::kMaxEntries + i);
        log.Error("late " + std::to_string(i));
    }
    EXPECT_EQ(log.Entries().size(), Log::kMaxEntries);
    // All kMaxEntries early lines go, then extra - kMaxEntries late ones, which adds up to extra.
    EXPECT_EQ(log.Dropped(), extra);
    EXPECT_EQ(log.Entries().front().message, "late " + std::to_string(extra - Log::kMaxEntries));
    EXPECT_EQ(log.Entries().front().frame, extra);
    EXPECT_EQ(log.Entries().back().message, "late " + std::to_string(extra - 1));
    EXPECT_TRUE(log.Messages(LogLevel::Warning).empty());
    EXPECT_EQ(log.Count(LogLevel::Error, "late 5"), 0u) << "dropped";
    EXPECT_TRUE(log.Contains(LogLevel::Error, "late " + std::to_string(extra - 1)));
    EXPECT_EQ(sunk.size(), Log::kMaxEntries + extra);

    log.Clear();
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(log.Dropped(), 0u);
    log.SetKeepEntries(false);
    log.Info("only the sink");
    EXPECT_TRUE(log.Entries().empty());
    // With keeping switched off, a written line counts as dropped at once.
    EXPECT_EQ(log.Dropped(), 1u);
    EXPECT_EQ(sunk.back(), "only the sink");
}

}  // namespace
}  // namespace wf
