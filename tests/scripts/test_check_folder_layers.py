"""The folder layer check (scripts/check-folder-layers) on small trees made for each case."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-folder-layers")


def library(target, *libs):
    return f"# a folder\nbd_library({target}\n    SOURCES ${{sources}}\n    PUBLIC_LIBS {' '.join(libs)})\n"


def make_tree(root, files):
    for path, text in files.items():
        os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
        with open(os.path.join(root, path), "w", encoding="utf-8") as f:
            f.write(text)


def run_check(files):
    with tempfile.TemporaryDirectory() as root:
        make_tree(root, files)
        done = subprocess.run([sys.executable, SCRIPT, "--root", root, "top"], capture_output=True, text=True)
        return done.returncode, done.stdout


LOW = {"top/low/CMakeLists.txt": library("top_low", "platform_foundation"), "top/low/A.h": "#pragma once\n"}


class CheckFolderLayers(unittest.TestCase):
    def test_cases(self):
        # (name, files besides LOW, exit code, lines the output must hold)
        cases = [
            ("a folder on the one below it, same-folder and outside includes aside",
             {"top/high/CMakeLists.txt": library("top_high", "top_low"),
              "top/high/B.h": '#include "top/low/A.h"\n#include "top/high/C.h"\n#include "platform/X.h"\n'
                              "#include <vector>\n",
              "top/high/C.h": "#pragma once\n"},
             0, []),
            ("a folder below including one above it",
             {"top/high/CMakeLists.txt": library("top_high", "top_low"),
              "top/high/B.h": '#include "top/low/A.h"\n',
              "top/low/A.cpp": '#include "top/high/B.h"\n'},
             1, ["top/low/A.cpp includes top/high/B.h, but top_low does not link top_high",
                 "the folders make a circle: top/high -> top/low -> top/high",
                 "  top/low -> top/high: top/low/A.cpp includes top/high/B.h"]),
            ("a circle the links close, the includes running one way",
             {"top/CMakeLists.txt": "add_subdirectory(low)\n",
              "top/low/CMakeLists.txt": library("top_low", "top_high"),
              "top/high/CMakeLists.txt": library("top_high", "top_low"),
              "top/high/B.h": '#include "top/low/A.h"\n'},
             1, ["the folders make a circle: top/high -> top/low -> top/high",
                 "  top/low -> top/high: top_low links top_high"]),
            ("an include of a folder the target does not link",
             {"top/high/CMakeLists.txt": library("top_high", "platform_foundation"),
              "top/high/B.h": '#include "top/low/A.h"\n'},
             1, ["top/high/B.h includes top/low/A.h, but top_high does not link top_low"]),
            ("a file in no library folder",
             {"top/CMakeLists.txt": "add_library(top INTERFACE)\n", "top/Flat.cpp": "int x;\n"},
             1, ["top/Flat.cpp is in no library folder"]),
            ("a nested library folder is a folder of its own",
             {"top/low/inner/CMakeLists.txt": library("top_low_inner", "top_low"),
              "top/low/inner/D.h": '#include "top/low/A.h"\n'},
             0, []),
        ]
        for name, files, code, lines in cases:
            with self.subTest(name):
                got_code, output = run_check({**LOW, **files})
                self.assertEqual(got_code, code, output)
                for line in lines:
                    self.assertIn(line, output.splitlines())
                if code == 0:
                    self.assertEqual(output, "")


if __name__ == "__main__":
    unittest.main()
