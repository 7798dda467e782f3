#!/usr/bin/env python3
"""Copies the content folder for the web build with every JSON file written compactly.

    tools/web_content.py SOURCE_DIR OUT_DIR

The browser downloads the content with the game, so spaces and line breaks only cost bytes;
values, key order and text stay as they are. Files other than JSON are copied unchanged. The
output folder is made afresh, so a file removed from the content does not linger.
"""
import json
import os
import shutil
import sys


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    source, out = sys.argv[1], sys.argv[2]
    staging = out + ".tmp"
    shutil.rmtree(staging, ignore_errors=True)
    for root, _dirs, files in os.walk(source):
        rel = os.path.relpath(root, source)
        target = os.path.normpath(os.path.join(staging, rel))
        os.makedirs(target, exist_ok=True)
        for name in sorted(files):
            src, dst = os.path.join(root, name), os.path.join(target, name)
            if not name.endswith(".json"):
                shutil.copyfile(src, dst)
                continue
            with open(src, "rb") as f:
                raw = f.read()
            try:
                doc = json.loads(raw)
            except ValueError:
                # Broken content is reported by the game's own loader, with its line: keep it.
                shutil.copyfile(src, dst)
                continue
            with open(dst, "w", encoding="utf-8") as f:
                json.dump(doc, f, ensure_ascii=False, separators=(",", ":"))
    shutil.rmtree(out, ignore_errors=True)
    os.replace(staging, out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
