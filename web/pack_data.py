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


def pieces(text, path):
    """The text in order as ("string", s), ("comment", s) and ("char", c) pieces."""
    i, n = 0, len(text)
    while i < n:
        if text[i] == '"':
            j = i + 1
            while j < n and text[j] != '"':
                j += 2 if text[j] == "\\" else 1
            if j >= n:
                sys.exit(f"pack_data.py: {path}: a string does not end")
            yield "string", text[i:j + 1]
            i = j + 1
        elif text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            yield "comment", text[i:end]
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            if end < 0:
                sys.exit(f"pack_data.py: {path}: a comment does not end")
            yield "comment", text[i:end + 2]
            i = end + 2
        else:
            yield "char", text[i]
            i += 1


def without_comments(text, path):
    """The text with comments blanked, for checking what the original says."""
    return "".join(" " if kind == "comment" else piece for kind, piece in pieces(text, path))


def minify(text, path):
    """The JSON text without comments and without whitespace outside strings."""
    out, word = [], []

    def end_word():
        # Numbers and words are kept whole, and two of them never run together.
        if not word:
            return
        if out and out[-1][-1] not in '{}[],:"':
            out.append(" ")
        out.append("".join(word))
        word.clear()

    for kind, piece in pieces(text, path):
        if kind == "char" and piece not in ' \t\r\n{}[],:':
            word.append(piece)
            continue
        end_word()
        if kind == "string" or (kind == "char" and piece in "{}[],:"):
            out.append(piece)
    end_word()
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
                same = json.loads(small) == json.loads(without_comments(text, src))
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
