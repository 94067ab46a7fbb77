#!/usr/bin/python3
# The system interpreter on purpose: ephem comes from Debian's python3-ephem (scripts/setup installs it).
"""Checks the lunar month table in src/core/scheduling/Lunar.cpp against astronomy, and regenerates it.

A lunar month begins on the day, in China Standard Time (UTC+8), of the new moon. Month 11 is the month that
holds the winter solstice; when 13 months lie between one month 11 and the next, the first of them without a
principal solar term (the Sun's apparent longitude a multiple of 30 degrees) is the leap month and takes the
number of the month before it. New moons and solar terms come from PyEphem.

  lunar_check.py check [--data FILE] [--library FILE]
      Compares the table with the computation and writes FILE (default tests/data/new_moons.txt): every month
      start with the minutes between its new moon and the nearer midnight, which tst_lunar reads. Writing
      elsewhere also tells whether the committed file is still current. --library compares the month starts
      that tools/lunar_month_starts printed, for information. Exit status 1 when the table differs from the
      computation or the committed file is out of date.
  lunar_check.py table     prints the table in the form Lunar.cpp declares it
  lunar_check.py update    writes that table into Lunar.cpp

PyEphem's new moons are good to a minute or so. Where a new moon lies within MARGIN_MINUTES of midnight, the
date the calendar officially published is kept; PUBLISHED lists the months where it is not the computed day.
"""

import argparse
import datetime
import math
import pathlib
import re
import sys

import ephem

ROOT = pathlib.Path(__file__).resolve().parent.parent
SOURCE = ROOT / "src" / "core" / "scheduling" / "Lunar.cpp"
DATA = ROOT / "tests" / "data" / "new_moons.txt"

FIRST_YEAR = 1900
LAST_YEAR = 2100
TABLE_FIRST_DAY = datetime.date(1900, 1, 31)
TABLE_LAST_DAY = datetime.date(2100, 12, 31)
MARGIN_MINUTES = 10
CST = 8 * ephem.hour

# computed first day -> published first day. Before 1929 the calendar was reckoned in Beijing's local mean time
# (UTC+7:45:40), which puts the first three of these new moons on the evening before; the fourth is the
# seconds-close new moon of September 2057, which the published calendars place on the 29th.
PUBLISHED = {
    datetime.date(1914, 11, 18): datetime.date(1914, 11, 17),
    datetime.date(1916, 2, 4): datetime.date(1916, 2, 3),
    datetime.date(1920, 11, 11): datetime.date(1920, 11, 10),
    datetime.date(2057, 9, 28): datetime.date(2057, 9, 29),
}
# Also within the margin, but published on the computed day although liblunar-date has the day before:
# 1933-07-23 (new moon 00:03) and 1978-09-03 (00:08).


def cst(d):
    """The UTC+8 day of an ephem date, the time itself, and the minutes to the nearer midnight."""
    local = ephem.Date(d + CST).datetime()
    day = local.date()
    seconds = (local - datetime.datetime.combine(day, datetime.time())).total_seconds()
    return day, local, min(seconds, 86400 - seconds) / 60


def new_moons(start, end):
    moons = []
    d = ephem.next_new_moon(start)
    while d < end:
        moons.append(d)
        d = ephem.next_new_moon(d + 1)
    return moons


_sun = ephem.Sun()


def sun_longitude(d):
    # Apparent geocentric longitude of date, as ephem's own new-moon search measures it.
    _sun.compute(d)
    return ephem._libastro.eq_ecl(d, _sun.g_ra, _sun.g_dec)[0]


def principal_terms(start, end):
    """(ephem date, longitude in degrees) of every principal solar term between start and end."""
    terms = []
    step = math.pi / 6
    d = ephem.Date(start)
    while True:
        lon = sun_longitude(d)
        target = (math.floor(lon / step) + 1) * step
        guess = d + (target - lon) / (2 * math.pi) * 365.2422

        def offset(x):
            return (sun_longitude(x) - target + math.pi) % (2 * math.pi) - math.pi

        t = ephem.Date(ephem.newton(offset, guess, guess + 0.01))
        if t >= end:
            return terms
        terms.append((t, round(math.degrees(target)) % 360))
        d = ephem.Date(t + 1)


class Month:
    def __init__(self, moon):
        self.computed, self.local, self.margin = cst(moon)
        self.start = PUBLISHED.get(self.computed, self.computed)
        self.end = None  # the next month's first day
        self.terms = []
        self.number = 0
        self.leap = False
        self.year = None


def months():
    """The lunar months that cover the table's years, numbered, with their leap flags."""
    start, end = ephem.Date("1898/11/01"), ephem.Date("2102/04/01")
    ms = [Month(m) for m in new_moons(start, end)]
    for a, b in zip(ms, ms[1:]):
        a.end = b.start
    ms.pop()
    i = 0
    for t, lon in principal_terms(start, end):
        day = cst(t)[0]
        while i < len(ms) and ms[i].end <= day:
            i += 1
        if i < len(ms) and ms[i].start <= day:
            ms[i].terms.append(lon)
    elevens = [i for i, m in enumerate(ms) if 270 in m.terms]
    for a, b in zip(elevens, elevens[1:]):
        span = ms[a:b]
        leap = next(i for i, m in enumerate(span) if not m.terms) if len(span) == 13 else None
        number = 10
        for i, m in enumerate(span):
            if i != leap:
                number = number % 12 + 1
            m.number = number
            m.leap = i == leap
    year = None
    for m in ms:
        if m.number == 1 and not m.leap:
            year = m.start.year
        m.year = year if m.number else None
    return [m for m in ms if m.year is not None]


def encode(ms):
    """One entry per lunar year: bits 0-12 month lengths (1: 30 days), 13-16 leap month, 17-18 and 19-23 the
    Gregorian month and day of New Year."""
    entries = []
    for year in range(FIRST_YEAR, LAST_YEAR + 1):
        ym = [m for m in ms if m.year == year]
        value = 0
        for k, m in enumerate(ym):
            if (m.end - m.start).days == 30:
                value |= 1 << k
            if m.leap:
                value |= m.number << 13
        value |= ym[0].start.month << 17 | ym[0].start.day << 19
        entries.append(value)
    return entries


def table_text(entries):
    lines = ["constexpr unsigned kYears[] = {"]
    for i in range(0, len(entries), 10):
        lines.append("    " + " ".join("0x%06x," % e for e in entries[i : i + 10]))
    lines.append("};")
    return "\n".join(lines)


TABLE_RE = re.compile(r"constexpr unsigned kYears\[\] = \{.*?\n\};", re.S)


def read_table():
    body = TABLE_RE.search(SOURCE.read_text(encoding="utf-8")).group(0)
    return [int(x, 16) for x in re.findall(r"0x[0-9a-fA-F]+", body)]


def decode(entries):
    """(lunar year, month, leap) -> first day, for every month in the table."""
    out = {}
    for i, e in enumerate(entries):
        year = FIRST_YEAR + i
        leap = e >> 13 & 15
        day = datetime.date(year, e >> 17 & 3, e >> 19 & 31)
        for k in range(13 if leap else 12):
            if leap and k >= leap:
                out[(year, leap if k == leap else k, k == leap)] = day
            else:
                out[(year, k + 1, False)] = day
            day += datetime.timedelta(days=30 if e >> k & 1 else 29)
    return out


def in_table(m):
    return TABLE_FIRST_DAY <= m.start <= TABLE_LAST_DAY


def describe(key):
    year, number, leap = key
    return "%d-%s%02d" % (year, "leap " if leap else "", number)


def data_rows(ms):
    rows = []
    for m in ms:
        if in_table(m):
            rows.append("%s %d %d %d %d %s"
                        % (m.start, m.year, m.number, int(m.leap), int(m.margin),
                           m.local.strftime("%Y-%m-%dT%H:%M")))
    return rows


DATA_HEADER = """\
# First days of the lunar months %s .. %s (UTC+8), written by scripts/lunar_check.py from PyEphem.
# Columns: first day, lunar year, month, 1 for a leap month, whole minutes between the new moon and the nearer
# midnight, the new moon. Where the minutes are %d or fewer the first day is the one officially published.
""" % (TABLE_FIRST_DAY, TABLE_LAST_DAY, MARGIN_MINUTES)


def significant(rows):
    """What a data row says that tst_lunar relies on; the minutes may move by one between PyEphem builds."""
    out = []
    for row in rows:
        f = row.split()
        out.append((f[0], f[1], f[2], f[3], int(f[4]) > MARGIN_MINUTES))
    return out


def read_library(path):
    """(lunar year, month, leap) -> first day, from tools/lunar_month_starts' output."""
    out = {}
    for line in pathlib.Path(path).read_text(encoding="utf-8").splitlines():
        f = line.split()
        if len(f) < 5 or not f[0].isdigit():
            continue
        day = datetime.date(int(f[0]), int(f[1]), int(f[2]))
        if TABLE_FIRST_DAY <= day <= TABLE_LAST_DAY:
            out[(int(f[3]), int(f[4].lstrip("*")), f[4].startswith("*"))] = day
    return out


def compare(name, have, ms):
    """Reports every month whose first day in `have` ((year, month, leap) -> day) is not the computed one."""
    differences = 0
    computed = {(m.year, m.number, m.leap): m for m in ms if in_table(m)}
    for key in sorted(set(have) | set(computed)):
        m = computed.get(key)
        if m and have.get(key) == m.start:
            continue
        differences += 1
        if m:
            print("%s: %s %s, computed %s (new moon %s, %d min from midnight)"
                  % (describe(key), name, have.get(key, "none"), m.start, m.local.strftime("%Y-%m-%d %H:%M"),
                     m.margin))
        else:
            print("%s: %s %s, not computed" % (describe(key), name, have[key]))
    return differences


def check(args, ms):
    failed = False
    for m in ms:
        if m.computed in PUBLISHED and m.margin > MARGIN_MINUTES:
            print("%s: kept as published, but its new moon is %d min from midnight" % (m.computed, m.margin))
            failed = True
    differences = compare("table", decode(read_table()), ms)
    print("table: %d months differ from the computation" % differences)
    failed |= differences > 0
    if args.library:
        print("library: %d months differ from the computation" % compare("library", read_library(args.library), ms))

    rows = data_rows(ms)
    path = pathlib.Path(args.data)
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(DATA_HEADER + "\n".join(rows) + "\n", encoding="utf-8")
    print("wrote %d month starts to %s" % (len(rows), path))
    if path.resolve() != DATA.resolve():
        text = DATA.read_text(encoding="utf-8") if DATA.exists() else ""
        committed = [r for r in text.splitlines() if r and not r.startswith("#")]
        if significant(committed) != significant(rows):
            print("%s is out of date: run scripts/lunar_check.py check" % DATA.relative_to(ROOT))
            failed = True
    return 1 if failed else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("mode", nargs="?", default="check", choices=["check", "table", "update"])
    parser.add_argument("--data", default=str(DATA), help="where check writes the month starts")
    parser.add_argument("--library", help="tools/lunar_month_starts output to compare as well")
    args = parser.parse_args()
    ms = months()
    if args.mode == "table":
        print(table_text(encode(ms)))
        return 0
    if args.mode == "update":
        text = SOURCE.read_text(encoding="utf-8")
        SOURCE.write_text(TABLE_RE.sub(lambda _: table_text(encode(ms)), text, count=1), encoding="utf-8")
        return 0
    return check(args, ms)


if __name__ == "__main__":
    sys.exit(main())
