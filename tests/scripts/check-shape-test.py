#!/usr/bin/env python3
"""The shape check checked, on the small tree in shape/ beside this file and on files it writes itself."""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKER = os.path.join(HERE, "..", "..", "scripts", "check-shape.py")
FIXTURE = os.path.join(HERE, "shape")


def run(root, *args):
    done = subprocess.run(
        [sys.executable, CHECKER, "--root", root, *args], capture_output=True, text=True, check=False
    )
    return done.returncode, done.stdout.splitlines()


class ShapeCheck(unittest.TestCase):
    def test_the_fixture_gives_each_finding_and_no_other(self):
        status, lines = run(FIXTURE, "src")
        self.assertEqual(status, 1, lines)
        # file:line and what the finding names; everything else in the fixture is within the rules.
        expected = [
            ("src/game/Lengths.cpp:89:", "eightyOne: 81 lines"),
            ("src/game/Lengths.cpp:187:", "inside: 81 lines"),
            ("src/game/Lengths.cpp:275:", "Holder::Holder: 81 lines"),
            ("src/graphics/Buffers.cpp:19:", "static std::vector<float> scratch"),
            ("src/graphics/Buffers.cpp:20:", "static float corners[8]"),
            ("src/graphics/Buffers.cpp:21:", "static std::string label"),
            ("src/graphics/Buffers.cpp:29:", "static std::vector<int> held"),
            ("src/net/web/Script.cpp:5:", "EM_JS fixture_call: 81 lines"),
            ("src/sprite/Casts.cpp:14:", "dynamic_cast outside src/app/"),
        ]
        self.assertEqual(len(lines), len(expected), "\n".join(lines))
        for line, (where, what) in zip(lines, expected):
            self.assertTrue(line.startswith(where), f"{line!r} is not at {where}")
            self.assertIn(what, line)

    def test_a_file_of_701_lines_is_found_and_one_of_700_is_not(self):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "server"))
            for name, count in (("Long.cpp", 701), ("Full.cpp", 700)):
                with open(os.path.join(root, "server", name), "w", encoding="utf-8") as f:
                    f.write("".join(f"int value{i} = {i};\n" for i in range(count)))
            status, lines = run(root, "server")
            self.assertEqual(status, 1, lines)
            self.assertEqual(lines, ["server/Long.cpp:1: the file has 701 lines (at most 700)"])

    def test_a_tree_within_the_rules_passes(self):
        status, lines = run(FIXTURE, "src/app")
        self.assertEqual((status, lines), (0, []))

    def test_an_unbalanced_brace_in_a_raw_string_does_not_end_the_function(self):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "src", "game"))
            body = "".join(f"    text += \"{i}\";\n" for i in range(80))
            with open(os.path.join(root, "src", "game", "Raw.cpp"), "w", encoding="utf-8") as f:
                f.write("std::string longer(std::string text) {\n")
                # Read as a plain string, it would end at its first quote and close the function there.
                f.write('    text += R"x(a "}}" b)x";\n' + body + "    return text;\n}\n")
            status, lines = run(root, "src")
            self.assertEqual(status, 1, lines)
            self.assertEqual(lines, ["src/game/Raw.cpp:1: longer: 84 lines (at most 80)"])


if __name__ == "__main__":
    unittest.main()
