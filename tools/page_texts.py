#!/usr/bin/env python3
"""Puts the game's text table for the web page into the page.

    tools/page_texts.py SHELL CONTENT OUT     (the page, the content folder, the page to write)
    tools/page_texts.py SHELL CONTENT --check (only check)

The page's own texts are the keys of its T('…') calls and the texts of its elements marked
data-text (and the aria-label of those marked data-text-label). Every one must be listed in
CONTENT/text/page.json ({"texts": [...]}), whose entries `driftwood --check-content` holds to
having a text in every language; a text the page shows that is not listed fails here, named.
The written page carries {"languages": [codes], "<code>": {key: text}} for each language after
the first (the page's keys are the first language's texts) between the page's markers.
"""

import json
import pathlib
import re
import sys

START, END = "/*PAGE_TEXTS*/", "/*END_PAGE_TEXTS*/"


def page_keys(shell):
    keys = []
    for m in re.finditer(r"\bT\('((?:[^'\\]|\\.)*)'", shell):
        keys.append(m.group(1).replace("\\'", "'"))
    for m in re.finditer(r"<[a-z0-9]+\b[^<>]*\sdata-text(?:\s[^<>]*)?>([^<]+)</", shell):
        keys.append(m.group(1))
    for m in re.finditer(r'<[a-z0-9]+\b[^<>]*aria-label="([^"]+)"[^<>]*\sdata-text-label', shell):
        keys.append(m.group(1))
    return list(dict.fromkeys(keys))


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    shell_path, content, out = pathlib.Path(argv[1]), pathlib.Path(argv[2]), argv[3]
    shell = shell_path.read_text(encoding="utf-8")
    texts = content / "text"
    listed = set(json.loads((texts / "page.json").read_text(encoding="utf-8"))["texts"])
    missing = [k for k in page_keys(shell) if k not in listed]
    if missing:
        for k in missing:
            print(f"page_texts: {shell_path.name}: \"{k}\" is not listed in text/page.json",
                  file=sys.stderr)
        sys.exit(1)
    if out == "--check":
        return
    languages = [l["code"] for l in
                 json.loads((texts / "languages.json").read_text(encoding="utf-8"))["languages"]]
    table = {"languages": languages}
    for code in languages[1:]:
        entries = json.loads((texts / f"{code}.json").read_text(encoding="utf-8"))
        table[code] = {k: entries[k] for k in sorted(listed) if k in entries}
    if shell.count(START) != 1 or shell.count(END) != 1:
        sys.exit(f"page_texts: {shell_path.name}: needs one {START} … {END} in its text script")
    a, b = shell.index(START) + len(START), shell.index(END)
    pathlib.Path(out).write_text(shell[:a] + json.dumps(table, ensure_ascii=False) + shell[b:],
                                 encoding="utf-8")


if __name__ == "__main__":
    main(sys.argv)
