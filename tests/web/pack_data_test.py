#!/usr/bin/env python3
"""web/pack_data.py: the minified data says what the original says, and the shipped assets
pack without a difference. Run by ctest (WebData.*)."""
import os
import subprocess
import sys
import tempfile
import unittest

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.normpath(os.path.join(here, "..", ".."))
sys.path.insert(0, os.path.join(root, "web"))
import pack_data  # noqa: E402


class Minify(unittest.TestCase):
    def test_comments_and_whitespace_go_and_strings_stay(self):
        cases = [
            ('{ "a": 1,\n  "b": [ 1.50, -2e3 ] }', '{"a":1,"b":[1.50,-2e3]}'),
            ('// a note\n{"url": "https://x.y/z"} // after', '{"url":"https://x.y/z"}'),
            ('{"q": "say \\"hi\\" // not a comment", /* gone */ "n": null}',
             '{"q":"say \\"hi\\" // not a comment","n":null}'),
            ('{"spaces": "  two  words  ", "t": true, "f": false}',
             '{"spaces":"  two  words  ","t":true,"f":false}'),
            ('{"slash": "a\\\\"}  // a string ending in a backslash',
             '{"slash":"a\\\\"}'),
        ]
        for text, expected in cases:
            with self.subTest(text=text):
                self.assertEqual(pack_data.minify(text, "case.json"), expected)

    def test_the_shipped_assets_pack_and_leave_no_notes(self):
        with tempfile.TemporaryDirectory() as out:
            done = subprocess.run([sys.executable, os.path.join(root, "web", "pack_data.py"),
                                   os.path.join(root, "assets"), out],
                                  capture_output=True, text=True)
            self.assertEqual(done.returncode, 0, done.stderr)
            names = [n for _, _, files in os.walk(out) for n in files]
            self.assertIn("Game.scene.json", names)
            self.assertFalse([n for n in names if n.endswith(".md")])

    def test_a_file_that_would_change_stops_the_build(self):
        with tempfile.TemporaryDirectory() as src, tempfile.TemporaryDirectory() as out:
            with open(os.path.join(src, "bad.json"), "w") as f:
                f.write('{"a": 1 2}')  # two values run together: not JSON
            done = subprocess.run([sys.executable, os.path.join(root, "web", "pack_data.py"),
                                   src, out], capture_output=True, text=True)
            self.assertNotEqual(done.returncode, 0)
            self.assertIn("bad.json", done.stderr)


if __name__ == "__main__":
    unittest.main()
