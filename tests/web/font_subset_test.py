#!/usr/bin/env python3
"""The web font subset: the characters found in C++ literals, and a subset of the real font that
keeps every glyph the game shows.

    python3 tests/web/font_subset_test.py
"""

import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

try:
    from fontTools.ttLib import TTFont
except ImportError:  # another python3 first on PATH: Debian's has python3-fonttools
    if os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3") and os.path.exists(
        "/usr/bin/python3"
    ):
        os.execv("/usr/bin/python3", ["/usr/bin/python3", *sys.argv])
    raise

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent
sys.path.insert(0, str(ROOT / "tools"))
import font_subset  # noqa: E402


class Literals(unittest.TestCase):
    def test_literals_of_a_source(self):
        cases = [
            ('label(t, "跳过", 34.0f);', ["跳过"]),
            ('f("a\\"b\\\\", "\\u5173\\x41\\101\\n");', ['a"b\\', "关AA\n"]),
            ('// "comment"\n/* "block" */ g("kept");', ["kept"]),
            ("int n = 1'000'000; char c = '\"'; h(\"after\");", ["after"]),
            ('auto s = R"(raw "quoted" \\n)"; auto t = u8R"x(a)"b)x";', ['raw "quoted" \\n', 'a)"b']),
            ('auto w = L"wide"; auto u = u8"utf8"; BAR"(not raw)";', ["wide", "utf8", "(not raw)"]),
        ]
        for source, expected in cases:
            with self.subTest(source=source):
                self.assertEqual(list(font_subset.cpp_literals(source)), expected)


class Subset(unittest.TestCase):
    def test_the_shipped_game_subset_keeps_its_glyphs(self):
        if not os.path.exists(font_subset.DEFAULT_FONT):
            self.skipTest("fonts-wqy-microhei is not installed")
        with tempfile.TemporaryDirectory() as tmp:
            out, chars_file = pathlib.Path(tmp) / "font.ttf", pathlib.Path(tmp) / "chars.txt"
            subprocess.run([sys.executable, str(ROOT / "tools" / "font_subset.py"), str(out),
                            "--chars-file", str(chars_file)], check=True, capture_output=True)
            chars = chars_file.read_text(encoding="utf-8")
            kept = TTFont(str(out)).getBestCmap()
            full = TTFont(font_subset.DEFAULT_FONT, fontNumber=0).getBestCmap()
            # From the code (the level caption, the stand-in host), the content, number formats.
            for c in "关卡秒跳过" + "0123456789.KMBTQDE+-" + "木板":
                self.assertIn(c, chars)
            self.assertEqual([c for c in chars if ord(c) in full and ord(c) not in kept], [])
            # Every language of the text table: each character of its entries is kept.
            for table in sorted((ROOT / "content" / "text").glob("*.json")):
                text = table.read_text(encoding="utf-8")
                lost = sorted({c for c in text if c.isprintable() and ord(c) in full and
                               ord(c) not in kept})
                self.assertEqual(lost, [], f"text/{table.name}")
            self.assertIn(ord("é"), full, "the font has Latin letters beyond ASCII")
            self.assertLess(out.stat().st_size, 400_000)


if __name__ == "__main__":
    unittest.main()
