#!/usr/bin/env python3
"""Writes the interface font cut down to the characters the game can show.

    tools/font_subset.py OUT [--font FONT] [--root REPO] [--chars-file FILE]

The characters are collected at build time from the game itself: every string (keys and
values) of the shipped content (content/**/*.json), every C++ string literal of the code that
can put text on the screen (Chinese literals included), all printable ASCII and the characters
of number formatting. The first face of FONT (default: the font the game loads on the
desktop) is cut to those glyphs, without hinting, and written to OUT as a TrueType file, which
the game reads like the full font. Prints the full and the subset sizes.
"""

import argparse
import json
import os
import pathlib
import sys

try:
    from fontTools import subset as ft_subset
    from fontTools.ttLib import TTFont
except ImportError:  # another python3 first on PATH: Debian's has python3-fonttools
    if os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3") and os.path.exists(
        "/usr/bin/python3"
    ):
        os.execv("/usr/bin/python3", ["/usr/bin/python3", *sys.argv])
    sys.exit("font_subset: python3-fonttools is missing (bash tools/setup.sh installs it)")

DEFAULT_FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
# Folders whose C++ can put text on the screen or in a label.
CODE_DIRS = ("app", "engine", "frame", "player", "stack", "stations", "levels", "idle", "ui", "ads", "guide",
             "helpers", "comfort")
# Number formatting: digits, sign, decimal point, exponent, the abbreviations, NaN/Infinity.
NUMBER_CHARS = "0123456789+-.E KMBTQD NaN Infinity %x:/"


def content_chars(content_dir):
    chars = set()

    def walk(value):
        if isinstance(value, str):
            chars.update(value)
        elif isinstance(value, list):
            for v in value:
                walk(v)
        elif isinstance(value, dict):
            for k, v in value.items():
                chars.update(k)
                walk(v)

    files = sorted(pathlib.Path(content_dir).rglob("*.json"))
    for path in files:
        with open(path, encoding="utf-8") as f:
            try:
                walk(json.load(f))
            except json.JSONDecodeError as e:
                sys.exit(f"font_subset: {path}: {e}")
    return chars, len(files)


def _unescape(body):
    """Decodes the escapes of a C++ string literal's body."""
    out, i, n = [], 0, len(body)
    simple = {"n": "\n", "t": "\t", "r": "\r", "a": "\a", "b": "\b", "f": "\f", "v": "\v",
              "\\": "\\", "'": "'", '"': '"', "?": "?"}
    while i < n:
        c = body[i]
        if c != "\\" or i + 1 >= n:
            out.append(c)
            i += 1
            continue
        e = body[i + 1]
        if e in simple:
            out.append(simple[e])
            i += 2
        elif e == "x":
            j = i + 2
            while j < n and body[j] in "0123456789abcdefABCDEF":
                j += 1
            if j > i + 2:
                out.append(chr(int(body[i + 2:j], 16) & 0xFF))
            i = j
        elif e in "uU":
            width = 4 if e == "u" else 8
            digits = body[i + 2:i + 2 + width]
            try:
                out.append(chr(int(digits, 16)))
            except ValueError:
                pass
            i += 2 + width
        elif e in "01234567":
            j = i + 1
            while j < n and j < i + 4 and body[j] in "01234567":
                j += 1
            out.append(chr(int(body[i + 1:j], 8)))
            i = j
        else:
            out.append(e)
            i += 2
    return "".join(out)


def cpp_literals(text):
    """Yields the string literals of a C++ source, comments and character literals skipped."""
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            i = n if j < 0 else j + 2
        elif c == "R" and i + 1 < n and text[i + 1] == '"' and not _ident_before(text, i):
            open_paren = text.find("(", i + 2)
            if open_paren < 0:
                return
            delim = text[i + 2:open_paren]
            close = text.find(")" + delim + '"', open_paren + 1)
            if close < 0:
                return
            yield text[open_paren + 1:close]
            i = close + len(delim) + 2
        elif c == '"':
            j = i + 1
            while j < n and text[j] != '"':
                j += 2 if text[j] == "\\" else 1
            yield _unescape(text[i + 1:j])
            i = j + 1
        elif c == "'" and not (i > 0 and text[i - 1].isalnum()):  # not a digit separator
            j = i + 1
            while j < n and text[j] != "'" and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            i = j + 1
        else:
            i += 1


def _ident_before(text, i):
    """True when the R at i ends an identifier other than a raw-string prefix (u8R, LR, uR, UR)."""
    j = i
    while j > 0 and (text[j - 1].isalnum() or text[j - 1] == "_"):
        j -= 1
    return text[j:i] not in ("", "u8", "u", "U", "L")


def code_chars(root):
    chars, count = set(), 0
    for d in CODE_DIRS:
        for path in sorted((root / d).rglob("*")):
            if path.suffix in (".cpp", ".h", ".hpp", ".inl") and path.is_file():
                count += 1
                for literal in cpp_literals(path.read_text(encoding="utf-8")):
                    chars.update(literal)
    return chars, count


def collect(root):
    chars = {chr(c) for c in range(0x20, 0x7F)}
    chars.update(NUMBER_CHARS)
    content, content_files = content_chars(root / "content")
    code, code_files = code_chars(root)
    chars |= content | code
    # Control characters (line breaks, tabs) have no glyphs to keep.
    chars = {c for c in chars if ord(c) >= 0x20 and not (0x7F <= ord(c) < 0xA0)}
    return chars, content_files, code_files


def main():
    here = pathlib.Path(__file__).resolve().parent.parent
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("out", help="the subset font file to write")
    ap.add_argument("--font", default=DEFAULT_FONT, help="the full font (.ttf or .ttc)")
    ap.add_argument("--root", default=str(here), help="the repository (content/ and the code)")
    ap.add_argument("--chars-file", help="also write the collected characters to this file")
    args = ap.parse_args()

    root = pathlib.Path(args.root)
    chars, content_files, code_files = collect(root)
    if not os.path.exists(args.font):
        sys.exit(f"font_subset: no font at {args.font} (bash tools/setup.sh installs it)")

    options = ft_subset.Options()
    options.font_number = 0  # the face the game loads from a collection
    options.hinting = False  # stb_truetype rasterises outlines only
    options.desubroutinize = True
    options.notdef_outline = True
    options.name_IDs = [0, 1, 2, 3, 4, 5, 6]
    options.layout_features = []  # the game neither kerns nor substitutes glyphs
    options.drop_tables += ["FFTM", "GSUB", "GPOS", "GDEF"]  # editor timestamps, layout
    font = ft_subset.load_font(args.font, options, dontLoadGlyphNames=True)
    cmap = font.getBestCmap()
    missing = sorted(c for c in chars if ord(c) not in cmap and c != " ")
    subsetter = ft_subset.Subsetter(options)
    subsetter.populate(unicodes=[ord(c) for c in chars])
    subsetter.subset(font)
    out = pathlib.Path(args.out)
    out.parent.mkdir(parents=True, exist_ok=True)
    ft_subset.save_font(font, str(out), options)

    # The written file must still hold every character the full font had.
    kept = TTFont(str(out)).getBestCmap()
    lost = sorted(c for c in chars if ord(c) in cmap and ord(c) not in kept)
    if lost:
        sys.exit(f"font_subset: the subset lost {''.join(lost)!r}")
    if args.chars_file:
        pathlib.Path(args.chars_file).write_text("".join(sorted(chars)), encoding="utf-8")

    full, small = os.path.getsize(args.font), out.stat().st_size
    print(f"font_subset: {len(chars)} characters from {content_files} content files and "
          f"{code_files} code files; {len(kept)} glyphs kept")
    print(f"font_subset: {args.font} {full} bytes -> {out} {small} bytes")
    if missing:
        print(f"font_subset: warning: the font has no glyph for {''.join(missing)!r}")


if __name__ == "__main__":
    main()
