"""tools/checklayers over small trees: each case is a layer table and a few
sources, and the findings the check must print (none: it passes)."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "..", "tools", "checklayers")

TABLE = """# notes

## Layers

| folder | library | may include | what |
|---|---|---|---|
| `platform/` | `platform_lib` | Qt Core | calls |
| `engine/` | `engine_lib` | `platform/`, Qt Core | the search |
| `settings/` | `settings_lib` | `engine/`, Qt Gui, **not** Qt Widgets | the store |
| `views/` | `views_lib` | `platform/`, Qt Widgets, **not** `engine/`, `settings/` | widgets |
| `tests/` | tests | any layer | tests |

## Threads

| `cli/` | `x` | `engine/` | not a row of the layer table |
"""

CASES = [
    ("includes the table allows", {
        "engine/a.cpp": '#include "engine/a.h"\n#include "platform/p.h"\n#include <QString>\n',
        "settings/s.cpp": '#include "engine/a.h"\n#include <QColor>\n',
        "views/v.cpp": '#include "platform/p.h"\n#include <QWidget>\n#include "ui_v.h"\n',
        "tests/t/t.cpp": '#include "views/v.h"\n#include "settings/s.h"\n#include <QWidget>\n',
    }, []),
    ("an include upward", {
        "engine/a.cpp": '#include "engine/a.h"\n\n#include "settings/s.h"\n',
    }, ['engine/a.cpp:3: #include "settings/s.h": engine/ may not include settings/']),
    ("a folder named after \"not\" is no permission", {
        "views/v.cpp": '#include "engine/a.h"\n',
    }, ['views/v.cpp:1: #include "engine/a.h": views/ may not include engine/']),
    ("a Qt module above the row's", {
        "engine/sub/a.h": '#include <QWidget>\n',
        "settings/s.cpp": '#include <QApplication>\n',
    }, ["engine/sub/a.h:1: #include <QWidget>: engine/ may not use Qt Widgets",
        "settings/s.cpp:1: #include <QApplication>: settings/ may not use Qt Widgets"]),
    ("a Qt module named in the include", {
        "engine/b.cpp": '#include <QtCore/QString>\n#include <QtWidgets/QWidget>\n',
        "platform/c.cpp": '#include <QtGui>\n',
    }, ["engine/b.cpp:2: #include <QtWidgets/QWidget>: engine/ may not use Qt Widgets",
        "platform/c.cpp:1: #include <QtGui>: platform/ may not use Qt Gui"]),
    ("a folder without a row", {
        "cli/main.cpp": '#include "engine/a.h"\n',
    }, ["cli/: sources but no row in the layer table of ARCHITECTURE.md"]),
]


def run(files):
    with tempfile.TemporaryDirectory() as root:
        with open(os.path.join(root, "ARCHITECTURE.md"), "w", encoding="utf-8") as doc:
            doc.write(TABLE)
        for name, text in files.items():
            path = os.path.join(root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as source:
                source.write(text)
        done = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
        findings = [line for line in done.stderr.splitlines() if not line.startswith("checklayers:")]
        return done.returncode, findings


def qt_headers_found():
    return any(os.path.isdir(d) for d in ("/usr/include/x86_64-linux-gnu/qt5", "/usr/include/qt5"))


class CheckLayers(unittest.TestCase):
    def test_cases(self):
        for name, files, expected in CASES:
            with self.subTest(name):
                if "Qt module" in name and not qt_headers_found():
                    self.skipTest("no Qt headers to tell the modules apart")
                code, findings = run(files)
                self.assertEqual("\n".join(findings), "\n".join(expected))
                self.assertEqual(code, 1 if expected else 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
