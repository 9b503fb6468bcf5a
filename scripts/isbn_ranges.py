#!/usr/bin/env python3
"""Renews the ISBN registrant ranges kept in src/records/isbnranges.cpp.

Download the range message from ISBN International
(https://www.isbn-international.org/range_file_generation, "RangeMessage.xml")
and run:  scripts/isbn_ranges.py RangeMessage.xml [isbnranges.cpp]
(the second argument, for tests, names another copy to rewrite). The table between the ranges markers of isbnranges.cpp is rewritten, one
line per registration group: "978-7:00-09,100-499,…", each range written
with as many digits as the registrant has there. Ranges of length 0 (not
yet given to anyone) are left out, so such ISBNs stay unhyphenated.
"""
import pathlib
import re
import sys
import xml.etree.ElementTree as ElementTree

source = pathlib.Path(__file__).resolve().parent.parent / "src/records/isbnranges.cpp"


def group_lines(message):
    root = ElementTree.parse(message).getroot()
    lines = []
    for group in root.iter("Group"):
        prefix = group.findtext("Prefix").strip()
        ranges = []
        for rule in group.iter("Rule"):
            length = int(rule.findtext("Length"))
            if length == 0:
                continue
            low, high = rule.findtext("Range").strip().split("-")
            ranges.append(low[:length] + "-" + high[:length])
        if ranges:
            lines.append(prefix + ":" + ",".join(ranges))
    date = (root.findtext("MessageDate") or "").strip()
    return date, lines


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: isbn_ranges.py RangeMessage.xml [isbnranges.cpp]")
    target = pathlib.Path(sys.argv[2]) if len(sys.argv) == 3 else source
    date, lines = group_lines(sys.argv[1])
    text = target.read_text(encoding="utf-8")
    text = re.sub(r'R"ranges\(\n.*?\)ranges"', lambda _: 'R"ranges(\n' + "\n".join(lines) + '\n)ranges"',
                  text, count=1, flags=re.S)
    text = re.sub(r"(// Range message of ).*", lambda m: m.group(1) + date + ".", text, count=1)
    target.write_text(text, encoding="utf-8")
    print(f"{len(lines)} groups written to {target}")


if __name__ == "__main__":
    main()
