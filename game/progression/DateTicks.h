// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// Local date and time as the profile stores it: a count of 100 ns ticks since 00:00 on
// 1 January of year 1 in the proleptic Gregorian calendar, read off the local wall clock with no
// time-zone conversion (so the number means "this date and time on the player's clock").
class DateTicks {
public:
    static constexpr std::int64_t TICKS_PER_MILLISECOND = 10'000;
    static constexpr std::int64_t TICKS_PER_SECOND = 1000 * TICKS_PER_MILLISECOND;
    static constexpr std::int64_t TICKS_PER_DAY = 86'400 * TICKS_PER_SECOND;
    // The last tick of year 9999, the latest date the count stands for.
    static constexpr std::int64_t MAX_TICKS = 3'155'378'975'999'999'999;

    struct Civil {
        int year = 1;   // 1 to 9999
        int month = 1;  // 1 to 12
        int day = 1;    // 1 to the length of the month
        int hour = 0;
        int minute = 0;
        int second = 0;
        int millisecond = 0;
        bool operator==(const Civil&) const = default;
    };

    static std::int64_t FromCivil(const Civil& civil);
    // Inverse of FromCivil for ticks from 0 up to the end of year 9999.
    static Civil ToCivil(std::int64_t ticks);

    // The local date and time now, read off the engine's clock (tests set it there).
    static std::int64_t Now();
    // Today's local date at 00:00.
    static std::int64_t Today();
};
