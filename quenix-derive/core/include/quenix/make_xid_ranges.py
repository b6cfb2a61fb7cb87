#!/usr/bin/env python3
"""Writes xid_ranges.def beside this script: the non-ASCII code points of
Unicode's XID_Start, and those of XID_Continue that are not XID_Start, as
sorted ranges of code points, from the Unicode Character Database's
DerivedCoreProperties.txt (Debian's package unicode-data installs it).

    make_xid_ranges.py [/usr/share/unicode/DerivedCoreProperties.txt]
"""
import pathlib
import re
import sys

LINE = re.compile(r"^([0-9A-F]{4,6})(?:\.\.([0-9A-F]{4,6}))?\s*;\s*(XID_Start|XID_Continue)\b")


def code_points(path):
    sets = {"XID_Start": set(), "XID_Continue": set()}
    version = None
    for line in pathlib.Path(path).read_text(encoding="utf-8").splitlines():
        if version is None and line.startswith("# DerivedCoreProperties-"):
            version = line[len("# DerivedCoreProperties-"):].removesuffix(".txt")
        match = LINE.match(line)
        if not match:
            continue
        first = int(match[1], 16)
        last = int(match[2], 16) if match[2] else first
        sets[match[3]].update(range(first, last + 1))
    return version, sets["XID_Start"], sets["XID_Continue"]


def ranges(points):
    """Sorted runs of consecutive code points, at or above U+0080."""
    out = []
    for cp in sorted(p for p in points if p >= 0x80):
        if out and out[-1][1] == cp - 1:
            out[-1][1] = cp
        else:
            out.append([cp, cp])
    return out


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode/DerivedCoreProperties.txt"
    version, start, cont = code_points(source)
    assert start <= cont, "XID_Start is part of XID_Continue"
    start_ranges = ranges(start)
    continue_ranges = ranges(cont - start)
    lines = [
        f"// Made by make_xid_ranges.py from DerivedCoreProperties.txt of Unicode {version}",
        "// (Debian's unicode-data): the non-ASCII code points of XID_Start, and those",
        "// of XID_Continue that are not XID_Start, as sorted, disjoint ranges",
        "// `first, last` (both included). Do not edit; run the script again.",
        "//",
        f"// {len(start_ranges)} XID_Start ranges, {len(continue_ranges)} more of XID_Continue.",
    ]
    lines += [f"QUENIX_XID_START(0x{a:05X}, 0x{b:05X})" for a, b in start_ranges]
    lines += [f"QUENIX_XID_CONTINUE(0x{a:05X}, 0x{b:05X})" for a, b in continue_ranges]
    out = pathlib.Path(__file__).with_name("xid_ranges.def")
    out.write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
