/*
 * Checks that log records pass a minimum level on their way to a replaceable sink, that a
 * LogCapture takes the records over for its scope, and that a singleton slot belongs to the first
 * instance that claims it. Sink and minimum level are static state that outlives a test, so tests
 * that change them put them back.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/core/Singleton.h"

namespace sixdice {
namespace {

TEST(LogTest, CaptureSeesEveryLevelAndRestoresTheSink) {
    std::vector<LogRecord> outer;
    Log::Sink previous = Log::SetSink([&](const LogRecord& r) { outer.push_back(r); });
    Log::SetMinimumLevel(LogLevel::Warning);
    {
        LogCapture capture;
        Log::Info("dice thrown");
        Log::Warning("die tilted");
        Log::Error("Count of dice not in run is too high!");
        // Info lies below the Warning minimum set above, yet the capture holds it: a capture is
        // not bound by the minimum.
        EXPECT_TRUE(capture.Contains(LogLevel::Info, "thrown"));
        EXPECT_FALSE(capture.Contains(LogLevel::Error, "thrown"));
        EXPECT_EQ(capture.Count(LogLevel::Error), 1);
        EXPECT_TRUE(outer.empty());
    }
    Log::Info("below the minimum");
    Log::Error("reaches the outer sink");
    // Of the two records logged after the capture ended, only the error passes the Warning
    // minimum.
    ASSERT_EQ(outer.size(), 1u);
    EXPECT_EQ(outer[0].message, "reaches the outer sink");
    Log::SetMinimumLevel(LogLevel::Info);
    Log::SetSink(std::move(previous));
}

TEST(LogTest, DebugIsBelowTheDefaultMinimumAndACaptureSeesIt) {
    std::vector<LogRecord> outer;
    Log::Sink previous = Log::SetSink([&](const LogRecord& r) { outer.push_back(r); });
    Log::Debug("a reply every two seconds");
    EXPECT_TRUE(outer.empty());
    {
        LogCapture capture;
        Log::Debug("a reply every two seconds");
        EXPECT_TRUE(capture.Contains(LogLevel::Debug, "every two seconds"));
    }
    // The installed sink refers to the local `outer`, so it is replaced before that vector is
    // destroyed.
    Log::SetSink(std::move(previous));
}

TEST(LogTest, AnErrorRepeatedEveryFrameIsWrittenOnceAndAnotherTextStillIs) {
    LogCapture capture;
    for (int frame = 0; frame < 600; ++frame) {
        Log::RepeatedError("Cannot bind UDP port 1: taken (a test's own text)");
    }
    Log::RepeatedError("Cannot bind UDP port 2: taken (a test's own text)");
    // 600 calls with one text count once and the other text once: repeats are told apart by their
    // text.
    ASSERT_EQ(capture.Count(LogLevel::Error), 2);
    EXPECT_EQ(capture.Records()[0].message, "Cannot bind UDP port 1: taken (a test's own text)");
}

struct Registered {
    static inline Registered* singleton = nullptr;
    Registered() { ClaimSingleton(singleton, this); }
    ~Registered() { ReleaseSingleton(singleton, this); }
};

TEST(SingletonTest, FirstInstanceWinsAndReleasesOnlyItsOwnSlot) {
    {
        Registered first;
        {
            Registered second;
            // `second` finds the slot taken, and its destructor must not clear a slot that holds
            // `first`.
            EXPECT_EQ(Registered::singleton, &first);
        }
        EXPECT_EQ(Registered::singleton, &first);
    }
    EXPECT_EQ(Registered::singleton, nullptr);
    Registered later;
    EXPECT_EQ(Registered::singleton, &later);
}

}  // namespace
}  // namespace sixdice
