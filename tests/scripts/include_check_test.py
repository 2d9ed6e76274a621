#!/usr/bin/env python3
"""The include check on a small tree: which includes it refuses, which it lets through."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECK = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "include-check"

# (including file, included file, refused)
CASES = [
    ("engine/ui/Popup.h", "engine/core/Log.h", False),
    ("engine/assets/Store.h", "content/AssetLoader.h", True),
    ("content/Sets.cpp", "core/GameTypes.h", True),
    ("core/Model.h", "content/Sets.h", False),
    ("core/Model.h", "audio/Speech.h", True),
    ("games/maze/Round.h", "games/maze/views/Screen.h", False),
    ("games/maze/Round.h", "games/memory/Cards.h", True),
    ("games/maze/Round.h", "audio/Speech.h", True),
    ("games/maze/Round.h", "navigation/Back.h", True),
    ("games/maze/Round.h", "engagement/Analytics.h", True),
    ("games/maze/Round.h", "core/ISpeech.h", False),
    ("games/maze/Round.h", "app/GameApp.h", True),
    ("navigation/menu/Menu.h", "games/maze/Types.h", True),
    ("engagement/stats/Handler.h", "navigation/menu/MenuModel.h", False),
    ("audio/settings/Button.h", "games/popit/Board.h", True),
    ("app/GameApp.cpp", "games/maze/views/Screen.h", False),
    ("tests/app/GameAppTest.cpp", "app/GameApp.h", False),
    ("engine/ui/Popup.cpp", "Popup.h", False),
]


def run(root, *args):
    return subprocess.run([sys.executable, str(CHECK), *args, str(root)], capture_output=True, text=True)


class IncludeCheckTest(unittest.TestCase):
    def test_refuses_exactly_the_upward_includes(self):
        with tempfile.TemporaryDirectory() as tmp:
            root = pathlib.Path(tmp)
            for number, (source, target, _) in enumerate(CASES):
                # One file per case, so each refusal names its own case.
                path = root / f"{source}.{number}.h"
                path.parent.mkdir(parents=True, exist_ok=True)
                path.write_text(f'#pragma once\n\n#include <vector>\n#include "{target}"\n')
            result = run(root, "--strict")
            for number, (source, target, refused) in enumerate(CASES):
                with self.subTest(source=source, target=target):
                    line = f"{source}.{number}.h:4: includes {target}"
                    self.assertEqual(refused, line in result.stdout, result.stdout)
            self.assertEqual(1, result.returncode)

    def test_a_clean_tree_passes(self):
        with tempfile.TemporaryDirectory() as tmp:
            root = pathlib.Path(tmp)
            (root / "core").mkdir()
            (root / "core" / "Model.h").write_text('#include "engine/core/Log.h"\n')
            result = run(root, "--strict")
            self.assertEqual(0, result.returncode, result.stdout)


if __name__ == "__main__":
    unittest.main()
