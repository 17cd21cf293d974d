#!/usr/bin/env python3
"""Velmo Media's download engine.

Started by the app as one long-lived child process; speaks one JSON object per
line on standard input and output (see engine/runtime.py). Runs on Debian's
python3 with its yt_dlp and telethon modules.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def import_ytdlp():
    """yt_dlp from the hotfix folder when the app installed a newer one there,
    else the system's. A hotfix package that does not import must not take the
    engine down with it. Returns whether the hotfix copy is in use."""
    hotfix = os.environ.get("VELMO_HOTFIX_DIR", "").strip()
    if hotfix and os.path.isdir(hotfix):
        sys.path.insert(0, hotfix)
    try:
        import yt_dlp  # noqa: F401
    except Exception:
        if not hotfix or hotfix not in sys.path:
            raise
        sys.path.remove(hotfix)
        for name in [n for n in sys.modules if n == "yt_dlp" or n.startswith("yt_dlp.")]:
            del sys.modules[name]
        sys.stderr.write("engine: the hotfix yt_dlp does not import; using the system one\n")
        import yt_dlp  # noqa: F401
    module_file = os.path.abspath(sys.modules["yt_dlp"].__file__)
    return bool(hotfix) and module_file.startswith(os.path.join(os.path.abspath(hotfix), ""))


def main():
    hotfix_active = import_ytdlp()
    sys.path.insert(1 if hotfix_active else 0, HERE)
    from engine import runtime
    runtime.main(hotfix_active)


if __name__ == "__main__":
    main()
