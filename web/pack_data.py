#!/usr/bin/env python3
"""Lays the game's data out for the browser build's download: a copy of the assets folder
with every .json file minified (its // comments, /* */ comments and the whitespace between
tokens dropped; strings, numbers and keys are kept exactly as written) and without the .md
notes. The game reads the same values from it: each minified file is checked to parse to
what its original does. About a quarter of the gzipped download of the data.

usage: pack_data.py ASSETS_DIR OUT_DIR
"""
import json
import os
import shutil
import sys


def minify(text, path):
    """The JSON text without comments and without whitespace outside strings."""
    out, i, n = [], 0, len(text)
    while i < n:
        ch = text[i]
        if ch == '"':
            j = i + 1
            while j < n and text[j] != '"':
                j += 2 if text[j] == "\\" else 1
            if j >= n:
                sys.exit(f"pack_data.py: {path}: a string does not end")
            out.append(text[i:j + 1])
            i = j + 1
        elif text.startswith("//", i):
            end = text.find("\n", i)
            i = n if end < 0 else end + 1
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            if end < 0:
                sys.exit(f"pack_data.py: {path}: a comment does not end")
            i = end + 2
        elif ch in " \t\r\n":
            i += 1
        else:
            # Numbers and words: a run of characters up to the next delimiter, kept whole
            # (so that two tokens never run together).
            j = i
            while j < n and text[j] not in ' \t\r\n"{}[],:/':
                j += 1
            token = text[i:max(j, i + 1)]
            if out and token[0] not in "{}[],:" and out[-1][-1] not in '{}[],:"':
                out.append(" ")
            out.append(token)
            i += len(token)
    return "".join(out)


def without_comments(text):
    """The text with comments blanked, for checking what the original says."""
    out, i, n = [], 0, len(text)
    while i < n:
        ch = text[i]
        if ch == '"':
            j = i + 1
            while j < n and text[j] != '"':
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        elif text.startswith("//", i):
            end = text.find("\n", i)
            i = n if end < 0 else end
        elif text.startswith("/*", i):
            i = text.find("*/", i + 2) + 2
            out.append(" ")
        else:
            out.append(ch)
            i += 1
    return "".join(out)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip())
    source, target = sys.argv[1], sys.argv[2]
    wanted = set()
    for folder, dirs, files in os.walk(source):
        dirs.sort()
        rel = os.path.relpath(folder, source)
        for name in sorted(files):
            if name.endswith(".md"):
                continue
            src = os.path.join(folder, name)
            dst = os.path.normpath(os.path.join(target, rel, name))
            wanted.add(dst)
            os.makedirs(os.path.dirname(dst), exist_ok=True)
            if not name.endswith(".json"):
                shutil.copyfile(src, dst)
                continue
            text = open(src, encoding="utf-8").read()
            small = minify(text, src)
            try:
                same = json.loads(small) == json.loads(without_comments(text))
            except ValueError as e:
                sys.exit(f"pack_data.py: {src}: {e}")
            if not same:
                sys.exit(f"pack_data.py: {src}: the minified file says something else")
            with open(dst, "w", encoding="utf-8") as f:
                f.write(small)
    # Files no longer in the assets leave the copy too.
    for folder, _, files in os.walk(target):
        for name in files:
            path = os.path.normpath(os.path.join(folder, name))
            if path not in wanted:
                os.remove(path)


if __name__ == "__main__":
    main()
