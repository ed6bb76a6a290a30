#!/usr/bin/env python3
"""Expected days of the repeat-rule engine, 1990 to 2040.

Writes repeat_expected.inc beside this script: the nth day of every kind
of every month, and for each rule of the case list below the days it
falls on (their count, the first four, the last and a hash of all).

The rules are applied here on their own, with calendar and datetime only:
a fixed day of the month takes the month's last day only in a shorter
month, and the fifth of a kind occurs only in months that have one. Where
python3-dateutil is installed, its rrule produces the same days for every
case it can express (the fixed day past a month's end as the month's last
day); --check fails when it does not.

    repeat_cases.py [--check] [--out FILE]
"""
import argparse
import datetime as dt
import os
import sys

FIRST = dt.date(1990, 1, 1)
LAST = dt.date(2040, 12, 31)
ORIGIN = dt.date(1, 1, 1).toordinal()  # day number 0


def number(d):
    return d.toordinal() - ORIGIN


def date_of(n):
    return dt.date.fromordinal(n + ORIGIN)


def weekday(d):  # 0 Sunday .. 6 Saturday
    return (d.weekday() + 1) % 7


def weekend(d):
    return d.weekday() >= 5


def days_in(m, y):
    return (dt.date(y + (m == 12), m % 12 + 1, 1) - dt.date(y, m, 1)).days


def next_month(d):
    y, m = (d.year + 1, 1) if d.month == 12 else (d.year, d.month + 1)
    return dt.date(y, m, min(d.day, days_in(m, y)))


def nth_day(m, y, n, kind):
    """The nth (0-4, 5 last) day of a kind of a month; past the month for a
    fifth it lacks."""
    first = dt.date(y, m, 1)
    last = dt.date(y, m, days_in(m, y))
    one = dt.timedelta(days=1)
    if kind == 0:
        return last if n == 5 else first + n * one
    if kind in (1, 2):
        wrong = (lambda d: weekend(d)) if kind == 1 else (lambda d: not weekend(d))
        if n == 5:
            k = last
            while wrong(k):
                k -= one
            return k
        k = first
        while wrong(k):
            k += one
        for _ in range(n):
            k += one
            while wrong(k):
                k += one
        return k
    want = 0 if kind == 9 else kind - 2
    if n == 5:
        k = last
        while weekday(k) != want:
            k -= one
        return k
    k = first
    while weekday(k) != want:
        k += one
    return k + 7 * n * one


def fixed_day(day, m, y):
    return dt.date(y, m, min(max(day, 1), days_in(m, y)))


def range_end(c):
    start = c["date"]
    if c["end"] == 1:
        return c["until"]
    if c["end"] != 0:
        return None
    n, unit = c["count"], c["unit"]
    if unit == 0:
        return start + dt.timedelta(days=n)
    if unit == 1:
        k = start
        for _ in range(n):
            k += dt.timedelta(days=1)
            while weekend(k):
                k += dt.timedelta(days=1)
        return k
    if unit == 2:
        return start + dt.timedelta(weeks=n)
    if unit == 3:
        k = start
        for _ in range(n):
            k = next_month(k)
        return k
    if unit == 4:
        # The same day and month n years on; a 29 February runs into March.
        y = start.year + n
        return dt.date(y, start.month, 1) + dt.timedelta(days=start.day - 1)
    return None


def weekly_weekday(c):
    w0, ws, wws, wwe = c["w"][0], c["week_start"], c["work_start"], c["work_end"]
    return {0: ws, 1: wws, 2: 0 if wwe + 1 == 7 else wwe + 1, 3: ws - 1 if ws + 6 >= 7 else ws + 6,
            4: wwe, 5: 6 if wws - 1 == -1 else wws - 1}.get(w0, (w0 - 5) % 7 if 6 <= w0 <= 12 else None)


def yearly_month(c):
    w4, yfm = c["w"][4], c["first_month"]
    m = yfm + 1 if w4 == 0 else (12 if yfm == 0 else yfm) if w4 == 1 else w4 - 1
    return m if 1 <= m <= 12 else None


def occurrences(c):
    """Every day of the rule from its first date to the end of 2040."""
    start, w = c["date"], c["w"]
    end = range_end(c)
    stop = min(LAST, end) if end else LAST
    out = []
    if c["rule"] == 0:
        step, working = w[0] // 2 + 1, w[0] % 2 == 1
        k = start
        while k <= stop:
            out.append(k)
            k += dt.timedelta(days=step)
            while working and weekend(k):
                k += dt.timedelta(days=1)
    elif c["rule"] == 1:
        want = weekly_weekday(c)
        if want is not None:
            k = start
            while weekday(k) != want:
                k += dt.timedelta(days=1)
            while k <= stop:
                out.append(k)
                k += dt.timedelta(weeks=w[1] + 1)
    else:
        yearly = c["rule"] == 3
        m = yearly_month(c) if yearly else start.month
        if m is None:
            return []
        fixed = w[0] == 0

        def in_month(index):
            y, mm = divmod(index, 12)
            if fixed:
                return fixed_day(w[1], mm + 1, y)
            k = nth_day(mm + 1, y, w[2], w[3])
            return k if k.month == mm + 1 else None

        base = start.year * 12 + m - 1
        first = fixed_day(w[1], m, start.year) if fixed else nth_day(m, start.year, w[2], w[3])
        if first < start:
            base += 12 if yearly else 1
        step = 12 * (w[5] + 1) if yearly else w[4] + 1
        index = base
        while dt.date(index // 12, index % 12 + 1, 1) <= stop:
            k = in_month(index)
            if k is not None and start <= k <= stop:
                out.append(k)
            index += step
    return [k for k in out if FIRST <= k <= LAST]


def as_rrule(c):
    """The same rule as dateutil's rrule, or None where it has no match."""
    from dateutil import rrule as r
    start, w = c["date"], c["w"]
    end = range_end(c)
    until = min(LAST, end) if end else LAST
    start_dt = dt.datetime(start.year, start.month, start.day)
    until_dt = dt.datetime(until.year, until.month, until.day)
    days = [r.MO, r.TU, r.WE, r.TH, r.FR, r.SA, r.SU]
    common = dict(dtstart=start_dt, until=until_dt)
    if c["rule"] == 0:
        if w[0] % 2 == 0:
            return r.rrule(r.DAILY, interval=w[0] // 2 + 1, **common)
        if w[0] == 1 and not weekend(start):
            return r.rrule(r.DAILY, byweekday=days[:5], **common)
        return None
    if c["rule"] == 1:
        want = weekly_weekday(c)
        if want is None:
            return None
        return r.rrule(r.WEEKLY, interval=w[1] + 1, byweekday=days[(want + 6) % 7], wkst=start.weekday(), **common)
    yearly = c["rule"] == 3
    m = yearly_month(c) if yearly else start.month
    if m is None:
        return None
    fixed = w[0] == 0
    first = fixed_day(w[1], m, start.year) if fixed else nth_day(m, start.year, w[2], w[3])
    interval = w[5] + 1 if yearly else w[4] + 1
    if first < start and interval > 1:
        return None  # the run starts a period later than rrule's
    if fixed:
        day = min(max(w[1], 1), 31)
        by = dict(bymonthday=day) if day <= 28 else dict(bymonthday=list(range(28, day + 1)), bysetpos=-1)
    else:
        n, kind = w[2], w[3]
        pos = -1 if n == 5 else n + 1
        if kind == 0:
            by = dict(bymonthday=-1 if n == 5 else n + 1)
        elif kind in (1, 2):
            by = dict(byweekday=days[:5] if kind == 1 else days[5:], bysetpos=pos)
        else:
            by = dict(byweekday=days[kind - 3](pos))
    if yearly:
        return r.rrule(r.YEARLY, interval=interval, bymonth=m, **by, **common)
    return r.rrule(r.MONTHLY, interval=interval, **by, **common)


def case(name, date, rule, w, end=2, count=0, unit=0, until=None, week_start=0, work_start=1, work_end=5,
         first_month=0):
    w = list(w) + [0] * (6 - len(w))
    return dict(name=name, date=date, rule=rule, w=w, end=end, count=count, unit=unit,
                until=until or date, week_start=week_start, work_start=work_start, work_end=work_end,
                first_month=first_month)


def cases():
    monday, saturday, sunday = dt.date(1990, 1, 1), dt.date(1990, 1, 6), dt.date(1990, 1, 7)
    out = []
    for c in range(14):
        out.append(case(f"daily {c} from Monday", monday, 0, [c]))
        if c % 2:
            out.append(case(f"daily {c} from Saturday", saturday, 0, [c]))
            out.append(case(f"daily {c} from Sunday", sunday, 0, [c]))
    wednesday = dt.date(1990, 1, 3)
    for w0 in range(13):
        for w1 in (0, 2):
            out.append(case(f"weekly {w0} every {w1 + 1} weeks", wednesday, 1, [w0, w1]))
    for ws in range(7):
        for w0 in (0, 3):
            out.append(case(f"weekly {w0} week starting {ws}", wednesday, 1, [w0, 1], week_start=ws))
    for wws, wwe in ((0, 6), (6, 2), (2, 4)):
        for w0 in (1, 2, 4, 5):
            out.append(case(f"weekly {w0} working week {wws}-{wwe}", wednesday, 1, [w0], work_start=wws, work_end=wwe))
    for day in (1, 10, 15, 28, 29, 30, 31, 0, 40):
        for w4 in (0, 1, 2):
            out.append(case(f"monthly day {day} every {w4 + 1}", dt.date(1990, 1, 20), 2, [0, day, 0, 0, w4]))
    out += [
        case("monthly day 10 from 20 November", dt.date(1990, 11, 20), 2, [0, 10]),
        case("monthly day 10 from 20 December", dt.date(1990, 12, 20), 2, [0, 10]),
        case("monthly day 31 from 31 January", dt.date(1990, 1, 31), 2, [0, 31]),
        case("monthly day 30 from 30 April", dt.date(1990, 4, 30), 2, [0, 30]),
        case("monthly day 31 from 30 April every 2", dt.date(1990, 4, 30), 2, [0, 31, 0, 0, 1]),
        case("monthly day 29 every 12 from 29 February 1992", dt.date(1992, 2, 29), 2, [0, 29, 0, 0, 11]),
    ]
    for n in range(6):
        for kind in range(10):
            out.append(case(f"monthly nth {n} kind {kind}", dt.date(1990, 1, 15), 2, [1, 0, n, kind, 0]))
    for kind in range(3, 10):
        out.append(case(f"monthly fifth kind {kind} every 3", dt.date(1990, 1, 1), 2, [1, 0, 4, kind, 2]))
        out.append(case(f"monthly last kind {kind} every 2", dt.date(1990, 1, 31), 2, [1, 0, 5, kind, 1]))
    for w4 in range(14):
        out.append(case(f"yearly day 15 month choice {w4}", dt.date(1990, 1, 15), 3, [0, 15, 0, 0, w4]))
    for w4 in (0, 1):
        out.append(case(f"yearly day 15 month choice {w4} year from April", dt.date(1990, 1, 15), 3,
                        [0, 15, 0, 0, w4], first_month=3))
    for day in (28, 29, 30, 31):
        out.append(case(f"yearly February day {day}", dt.date(1990, 1, 1), 3, [0, day, 0, 0, 3]))
    for w5 in range(4):
        out.append(case(f"yearly 29 February every {w5 + 1} years", dt.date(1992, 2, 29), 3, [0, 29, 0, 0, 3, w5]))
    out.append(case("yearly 31 December from 31 December", dt.date(1990, 12, 31), 3, [0, 31, 0, 0, 13]))
    for n in range(6):
        for kind in (0, 1, 2, 3, 9):
            out.append(case(f"yearly March nth {n} kind {kind}", dt.date(1990, 6, 1), 3, [1, 0, n, kind, 4]))
    out.append(case("yearly fifth Monday of the first month from April", dt.date(1990, 1, 1), 3, [1, 0, 4, 3, 0],
                    first_month=3))
    out.append(case("yearly last Sunday of the last month from April every 2", dt.date(1990, 1, 1), 3,
                    [1, 0, 5, 9, 1, 1], first_month=3))
    for unit in range(5):
        out.append(case(f"daily ending after 3 of unit {unit}", monday, 0, [0], end=0, count=3, unit=unit))
    out += [
        case("working days ending after 5 working days from Saturday", saturday, 0, [1], end=0, count=5, unit=1),
        case("daily ending after 2 weeks", monday, 0, [2], end=0, count=2, unit=2),
        case("weekly ending on 31 March", wednesday, 1, [6], end=1, until=dt.date(1990, 3, 31)),
        case("monthly day 31 ending after 2 months from 31 January", dt.date(1990, 1, 31), 2, [0, 31], end=0,
             count=2, unit=3),
        case("monthly 29 ending after 2 years from 29 February", dt.date(1992, 2, 29), 2, [0, 29], end=0,
             count=2, unit=4),
        case("daily ending after 0 days", monday, 0, [0], end=0, count=0, unit=0),
        case("daily ending after 200 months", monday, 0, [12], end=0, count=200, unit=3),
        case("daily ending after 300 working days", dt.date(1990, 3, 4), 0, [3], end=0, count=300, unit=1),
    ]
    return out


def fnv(days):
    h = 0xCBF29CE484222325
    for n in days:
        for b in n.to_bytes(4, "little"):
            h = ((h ^ b) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return h


def write(out_path, check):
    lines = ["// Generated by repeat_cases.py; do not edit.", "// clang-format off", ""]
    lines.append("// The nth day of kind k of each month from January 1990: character")
    lines.append("// n x 10 + k is '0' + (the day - the month's first day).")
    lines.append("const char* const kNthDays[] = {")
    for y in range(FIRST.year, LAST.year + 1):
        for m in range(1, 13):
            first = dt.date(y, m, 1)
            s = "".join(chr(48 + (nth_day(m, y, n, k) - first).days) for n in range(6) for k in range(10))
            lines.append(f'    "{s}",')
    lines.append("};")
    lines.append("")
    lines.append("const RepeatCase kCases[] = {")
    checked = skipped = 0
    try:
        import dateutil  # noqa: F401
        have_dateutil = True
    except ImportError:
        have_dateutil = False
    for c in cases():
        days = occurrences(c)
        if have_dateutil:
            rule = as_rrule(c)
            if rule is None:
                skipped += 1
            else:
                theirs = [d.date() for d in rule if FIRST <= d.date() <= LAST]
                if theirs != days:
                    diff = next((a, b) for a, b in zip(days + [None], theirs + [None]) if a != b)
                    raise SystemExit(f"rrule disagrees on '{c['name']}': {diff}")
                checked += 1
        nums = [number(d) for d in days]
        first4 = (nums + [0, 0, 0, 0])[:4]
        w = ", ".join(str(x) for x in c["w"])
        lines.append(
            f'    {{"{c["name"]}", {number(c["date"])}, {c["rule"]}, {{{w}}}, {c["end"]}, {c["count"]}, {c["unit"]}, '
            f'{number(c["until"])}, {c["week_start"]}, {c["work_start"]}, {c["work_end"]}, {c["first_month"]}, '
            f'{len(nums)}, {{{", ".join(map(str, first4))}}}, {nums[-1] if nums else 0}, 0x{fnv(nums):016X}ull}},')
    lines.append("};")
    text = "\n".join(lines) + "\n"
    with open(out_path, "w", newline="\n") as f:
        f.write(text)
    if have_dateutil:
        print(f"rrule agrees on {checked} cases ({skipped} it cannot express)")
    elif check:
        raise SystemExit("python3-dateutil is not installed: no cross-check")
    else:
        print("python3-dateutil is not installed: no cross-check")


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--check", action="store_true", help="fail without dateutil's cross-check")
    p.add_argument("--out", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "repeat_expected.inc"))
    a = p.parse_args()
    write(a.out, a.check)


if __name__ == "__main__":
    sys.exit(main())
