// SPDX-License-Identifier: MIT
// The fourteen calendar groups with their years and month offsets, and the
// seven classes of day sums, as constant data fixed at build time.
#include "weekday/weekday_tables.hpp"

namespace velorim {
namespace {

// The years of each group, from 1880 to 2036.
constexpr std::array<int, 16> YEARS_1{1885, 1891, 1903, 1914, 1925, 1931, 1942, 1953,
                                      1959, 1970, 1981, 1987, 1998, 2009, 2015, 2026};
constexpr std::array<int, 16> YEARS_2{1886, 1897, 1909, 1915, 1926, 1937, 1943, 1954,
                                      1965, 1971, 1982, 1993, 1999, 2010, 2021, 2027};
constexpr std::array<int, 17> YEARS_3{1881, 1887, 1898, 1910, 1921, 1927, 1938, 1949, 1955,
                                      1966, 1977, 1983, 1994, 2005, 2011, 2022, 2033};
constexpr std::array<int, 5> YEARS_4{1888, 1928, 1956, 1984, 2012};
constexpr std::array<int, 17> YEARS_5{1889, 1895, 1901, 1907, 1918, 1929, 1935, 1946, 1957,
                                      1963, 1974, 1985, 1991, 2002, 2013, 2019, 2030};
constexpr std::array<int, 16> YEARS_6{1890, 1902, 1913, 1919, 1930, 1941, 1947, 1958,
                                      1969, 1975, 1986, 1997, 2003, 2014, 2025, 2031};
constexpr std::array<int, 6> YEARS_7{1892, 1904, 1932, 1960, 1988, 2016};
constexpr std::array<int, 18> YEARS_8{1882, 1893, 1899, 1905, 1911, 1922, 1933, 1939, 1950,
                                      1961, 1967, 1978, 1989, 1995, 2006, 2017, 2023, 2034};
constexpr std::array<int, 18> YEARS_9{1883, 1894, 1900, 1906, 1917, 1923, 1934, 1945, 1951,
                                      1962, 1973, 1979, 1990, 2001, 2007, 2018, 2029, 2035};
constexpr std::array<int, 6> YEARS_10{1896, 1908, 1936, 1964, 1992, 2020};
constexpr std::array<int, 5> YEARS_11{1912, 1940, 1968, 1996, 2024};
constexpr std::array<int, 5> YEARS_12{1916, 1944, 1972, 2000, 2028};
constexpr std::array<int, 6> YEARS_13{1880, 1920, 1948, 1976, 2004, 2032};
constexpr std::array<int, 6> YEARS_14{1884, 1924, 1952, 1980, 2008, 2036};

// Day sums run from 1 (day 1, offset 0) to 37 (day 31, offset 6).
constexpr std::array<int, 6> SUMS_SUNDAY{1, 8, 15, 22, 29, 36};
constexpr std::array<int, 6> SUMS_MONDAY{2, 9, 16, 23, 30, 37};
constexpr std::array<int, 5> SUMS_TUESDAY{3, 10, 17, 24, 31};
constexpr std::array<int, 5> SUMS_WEDNESDAY{4, 11, 18, 25, 32};
constexpr std::array<int, 5> SUMS_THURSDAY{5, 12, 19, 26, 33};
constexpr std::array<int, 5> SUMS_FRIDAY{6, 13, 20, 27, 34};
constexpr std::array<int, 5> SUMS_SATURDAY{7, 14, 21, 28, 35};

// Every lookup is an exact comparison with a whole number.
constexpr bool equals_whole(Real value, int whole) { return value == static_cast<Real>(whole); }

}  // namespace

// Declared extern in the header, so these constexpr tables have external
// linkage and the lookups below still read them as constants.
constexpr std::array<CalendarGroup, CALENDAR_GROUPS> CALENDAR_GROUP_TABLE{{
    {YEARS_1, {4, 0, 0, 3, 5, 1, 3, 6, 2, 4, 0, 2}},   // Thursday, common
    {YEARS_2, {5, 1, 1, 4, 6, 2, 4, 0, 3, 5, 1, 3}},   // Friday, common
    {YEARS_3, {6, 2, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4}},   // Saturday, common
    {YEARS_4, {0, 3, 4, 0, 2, 5, 0, 3, 6, 1, 4, 6}},   // Sunday, leap
    {YEARS_5, {2, 5, 5, 1, 3, 6, 1, 4, 0, 2, 5, 0}},   // Tuesday, common
    {YEARS_6, {3, 6, 6, 2, 4, 0, 2, 5, 1, 3, 6, 1}},   // Wednesday, common
    {YEARS_7, {5, 1, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4}},   // Friday, leap
    {YEARS_8, {0, 3, 3, 6, 1, 4, 6, 2, 5, 0, 3, 5}},   // Sunday, common
    {YEARS_9, {1, 4, 4, 0, 2, 5, 0, 3, 6, 1, 4, 6}},   // Monday, common
    {YEARS_10, {3, 6, 0, 3, 5, 1, 3, 6, 2, 4, 0, 2}},  // Wednesday, leap
    {YEARS_11, {1, 4, 5, 1, 3, 6, 1, 4, 0, 2, 5, 0}},  // Monday, leap
    {YEARS_12, {6, 2, 3, 6, 1, 4, 6, 2, 5, 0, 3, 5}},  // Saturday, leap
    {YEARS_13, {4, 0, 1, 4, 6, 2, 4, 0, 3, 5, 1, 3}},  // Thursday, leap
    {YEARS_14, {2, 5, 6, 2, 4, 0, 2, 5, 1, 3, 6, 1}},  // Tuesday, leap
}};

constexpr std::array<WeekdayName, 7> WEEKDAY_NAMES{{
    {"dimanche", SUMS_SUNDAY},
    {"lundi", SUMS_MONDAY},
    {"mardi", SUMS_TUESDAY},
    {"mercredi", SUMS_WEDNESDAY},
    {"jeudi", SUMS_THURSDAY},
    {"vendredi", SUMS_FRIDAY},
    {"samedi", SUMS_SATURDAY},
}};

namespace {

constexpr std::size_t listed_years() {
    std::size_t n = 0;
    for (const CalendarGroup& group : CALENDAR_GROUP_TABLE) n += group.years.size();
    return n;
}
// 1880 to 2036: 157 years, each in one group.
static_assert(listed_years() == 2036 - 1880 + 1);

}  // namespace

std::optional<int> find_calendar_group(Real year) {
    for (int g = 0; g < CALENDAR_GROUPS; ++g)
        for (const int listed : CALENDAR_GROUP_TABLE[g].years)
            if (equals_whole(year, listed)) return g + 1;
    return std::nullopt;
}

std::optional<MonthOffset> month_offset(int group, Real month) {
    if (group < 1 || group > CALENDAR_GROUPS) return std::nullopt;
    for (int m = 1; m <= MONTHS; ++m)
        if (equals_whole(month, m)) return CALENDAR_GROUP_TABLE[group - 1].offsets[m - 1];
    return std::nullopt;
}

std::optional<Text> weekday_for_day(Real day, MonthOffset offset) {
    const Real sum = rounded_sum(day, static_cast<Real>(offset));
    for (const WeekdayName& weekday : WEEKDAY_NAMES)
        for (const int accepted : weekday.day_sums)
            if (equals_whole(sum, accepted)) return weekday.name;
    return std::nullopt;
}

}  // namespace velorim
