#!/usr/bin/env python3
"""scripts/isbn_ranges.py on a range message in ISBN International's layout
(tests/records/data/RangeMessage.xml, made by hand): the table it writes into
a copy of isbnranges.cpp has the shape the program reads, the rules of
length 0 and the EAN.UCC prefixes left out, and nothing else of the file
changed."""
import pathlib
import re
import subprocess
import sys
import tempfile
import unittest

root = pathlib.Path(__file__).resolve().parent.parent.parent
script = root / "scripts/isbn_ranges.py"
message = root / "tests/records/data/RangeMessage.xml"
source = root / "src/records/isbnranges.cpp"

# One line per group: its prefix, then its ranges, each end of a range with
# as many digits as the registrant has there.
line_shape = re.compile(r"^97[89]-[0-9]+:[0-9]+-[0-9]+(,[0-9]+-[0-9]+)*$")
table = re.compile(r'R"ranges\(\n(.*?)\n\)ranges"', re.S)


def table_lines(text):
    return table.search(text).group(1).split("\n")


def check_shape(case, lines):
    for line in lines:
        case.assertRegex(line, line_shape)
        for part in line.split(":", 1)[1].split(","):
            low, high = part.split("-")
            case.assertEqual(len(low), len(high), line)
            case.assertLessEqual(int(low), int(high), line)


class RangeMessage(unittest.TestCase):
    def test_a_message_becomes_the_table_in_its_shape(self):
        original = source.read_text(encoding="utf-8")
        with tempfile.TemporaryDirectory() as folder:
            copy = pathlib.Path(folder) / "isbnranges.cpp"
            copy.write_text(original, encoding="utf-8")
            run = subprocess.run([sys.executable, str(script), str(message), str(copy)],
                                 capture_output=True, text=True)
            self.assertEqual(run.returncode, 0, run.stderr)
            self.assertIn("3 groups written", run.stdout)
            written = copy.read_text(encoding="utf-8")
        lines = table_lines(written)
        self.assertEqual(lines, [
            "978-0:00-19,200-227,2280-2289,9500000-9999999",
            "978-7:00-09,100-499,5000-7999,80000-89999,900000-999999",
            "979-10:00-19,200-699,7000-8999,90000-97599,976000-999999",
        ])
        check_shape(self, lines)
        # The lines the program holds now have the same shape, and the
        # message's line for China is the one it holds.
        check_shape(self, table_lines(original))
        self.assertIn(lines[1], table_lines(original))
        # The message's date noted; the rest of the file as it was.
        self.assertIn("// Range message of Mon, 14 Dec 2026 08:00:00 GMT.", written)
        outside = lambda text: re.sub(r"// Range message of .*", "", table.sub("", text))
        self.assertEqual(outside(written), outside(original))

    def test_no_message_is_a_usage_error(self):
        run = subprocess.run([sys.executable, str(script)], capture_output=True, text=True)
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("usage", run.stderr)


if __name__ == "__main__":
    unittest.main()
