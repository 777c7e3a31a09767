/*
 * Table tests for the pure helpers behind the booking panel: which typed text the hour and minute
 * fields keep, and which time a pair of field texts books.
 */
#include <gtest/gtest.h>

#include "scheduling/BookingFields.h"

namespace orvex {
namespace {

// A digit that would push the value out of range is dropped: "24" keeps "2" as an hour but stays
// whole as a minute, while "60" keeps "6" in both. Non-digits vanish, and at most two digits stay,
// so "a1b2" and "123" both give "12".
TEST(BookingFieldsTest, FieldsKeepTwoDigitsInRange) {
    const struct {
        QString typed, hour, minute;
    } cases[] = {
        {"", "", ""},      {"9", "9", "9"},      {"09", "09", "09"},  {"23", "23", "23"},
        {"24", "2", "24"}, {"59", "5", "59"},    {"60", "6", "6"},    {"75", "7", "7"},
        {"1/", "1", "1"},  {"a1b2", "12", "12"}, {"123", "12", "12"}, {"١٢", "", ""},  // other digits
        {"0", "0", "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HourFieldText(c.typed), c.hour) << c.typed.toStdString();
        EXPECT_EQ(MinuteFieldText(c.typed), c.minute) << c.typed.toStdString();
    }
}

// An empty, "0" or "00" hour books at 01, so "00":"05" gives 1:05. An empty minute books on the
// hour.
TEST(BookingFieldsTest, AcceptedTime) {
    const struct {
        QString hour, minute;
        QTime time;
    } cases[] = {
        {"09", "30", QTime(9, 30)}, {"", "15", QTime(1, 15)}, {"0", "", QTime(1, 0)},
        {"00", "05", QTime(1, 5)},  {"23", "", QTime(23, 0)}, {"7", "5", QTime(7, 5)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BookingTime(c.hour, c.minute), c.time)
            << c.hour.toStdString() << ":" << c.minute.toStdString();
}

}  // namespace
}  // namespace orvex
