/*
 * Runs the date and time parser over texts it must take and texts it must refuse, then checks that
 * an offset changes the local reading but not the instant.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Clock.h"

namespace wf {
namespace {

// The one time parser serves `sun`, `clock` and GPX: each field is its digits, nothing
// else, and in range.
TEST(ParseIsoDateTime, TakesOnlyDigitsInTheirPlaces) {
    // The offset may be missing, a fraction may have up to nine digits here, and second 60 is
    // taken as a leap second.
    const char* accepted[] = {
        "2020-06-21T06:00:00Z",
        "2020-06-21T07:00:00+01:00",
        "2020-06-21T06:00:00",
        "2020-06-21T06:00:00.250Z",
        "2020-06-21T01:00:00-05:00",
        "2020-06-21T23:59:60Z",
        "2020-06-21T06:00:00.123456789+00:00",
    };
    for (const char* text : accepted) {
        LocalDateTime when;
        EXPECT_TRUE(ParseIsoDateTime(text, when)) << text;
    }
    // Signs and blanks in place of digits are refused, though common number readers skip or accept
    // them. So is 29 February 2021, as that is no leap year.
    const char* refused[] = {
        "2020-06-21T-1:-1:-1Z",      "2020-06-21T 6:00:00Z",
        "2020-06-21T06:00:00-00:-1", "2021-+3-05T10:00:00Z",
        "2021- 3-05T10:00:00Z",      "+202-06-21T06:00:00Z",
        "2020-06-21T06:00:00+1:00",  "2020-06-21T24:00:00Z",
        "2021-02-29T10:00:00Z",      "2020-06-21T06:00:00.Z",
        "2020-06-21T06:00:00Z ",     "2020-06-21",
        "2020-06-21T06:00:00+24:00", "",
    };
    for (const char* text : refused) {
        LocalDateTime when;
        EXPECT_FALSE(ParseIsoDateTime(text, when)) << text;
    }
    LocalDateTime lisbon;
    LocalDateTime utc;
    ASSERT_TRUE(ParseIsoDateTime("2020-06-21T07:00:00+01:00", lisbon));
    ASSERT_TRUE(ParseIsoDateTime("2020-06-21T06:00:00Z", utc));
    // 07:00 at one hour ahead of UTC is 06:00 UTC, the same instant as the second text.
    EXPECT_EQ(lisbon.utc, utc.utc);
    EXPECT_EQ(lisbon.offset, std::chrono::minutes(60));
}

}  // namespace
}  // namespace wf
