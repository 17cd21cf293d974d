"""The layer rule of the app's folders, checked on every quoted include.

platform -> services -> kit -> screens: a folder includes only the folders its
row allows. Screens (home, library, studio, ...) may include another screen's
header only where one opens or shows the other, as the table below says.
"""
import os
import pathlib
import re
import tempfile
import unittest

SOURCE_DIR = pathlib.Path(os.environ.get("VELMO_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))

SCREENS = {"home", "library", "studio", "splitter", "backend", "telegram", "admin"}
FOLDERS = {"platform", "services", "kit", "shell"} | SCREENS
ALLOWED = {
    "platform": {"platform"},
    "services": {"platform", "services"},
    "kit": {"platform", "kit"},
    "shell": {"platform", "services", "kit", "shell"},
}
for screen in SCREENS:
    ALLOWED[screen] = {"platform", "services", "kit", screen}
# host/ and tools/ start the app or call its lower layers.
OUTSIDE_ALLOWED = {"platform", "services", "shell"}

# Generated into the build folder; only the build settings read it.
GENERATED = {"build_settings_values.h": "platform/build_settings.cpp"}

# (including file or folder, included header): why the edge is there.
EXCEPTIONS = {
    ("platform/desktop_window_title_bar.cpp", "kit/app_theme.h"):
        "the title bar paints with the kit's theme, as the window layout places it",
    ("services/app_update_service.cpp", "kit/app_navigator.h"):
        "navigatorKey names the kit's navigator",
    ("*screens*", "shell/app_navigation_drawer.h"):
        "the pages that host the navigation drawer build it",
    ("shell/my_app.cpp", "backend/analytics_screens.h"):
        "the app root installs the heartbeat's screens for the analytics service",
    ("shell/my_app.cpp", "backend/remote_config_screens.h"):
        "the app root installs the blocking screen and the server dialog for the remote configuration",
    ("shell/my_app.cpp", "backend/update_dialog_content.h"):
        "the app root installs the update dialog for the update service",
    ("shell/my_app.cpp", "backend/in_app_reminder_banner.h"):
        "the app root installs the top banner for the realtime channel's alerts",
    ("shell/my_app.cpp", "home/home_screen.h"):
        "the app root's home page is the home screen",
    ("home/home_download_view.cpp", "backend/islamic_reminder_card.h"):
        "the main download page shows the reminder card",
    ("home", "library/active_download_card.h"):
        "the main download page shows the running download on the current-downloads card",
    ("home", "library/save_link_sheet.h"):
        "the main download page opens the save-link sheet",
    ("home", "library/album_viewer_dialog.h"):
        "the latest download card opens the album viewer",
    ("home", "library/album_widgets.h"):
        "the latest download card shows an album's thumbnail and badges",
    ("home/home_screen.cpp", "library/history_screen.h"):
        "the home screen holds the history page and raises its refresh",
    ("backend/feedback_screen.cpp", "admin/admin_dialogs.h"):
        "the support page shows its short messages through the admin toast",
    ("home/home_screen.cpp", "backend/feedback_screen.h"):
        "the home screen holds the support page in its slot",
    ("home/home_screen.cpp", "backend/user_stats_screen.h"):
        "the home screen holds the statistics page in its slot",
    ("home/home_screen.cpp", "telegram/telegram_screen.h"):
        "the home screen holds the Telegram page in its slot",
    ("home/home_screen.cpp", "library/saved_links_screen.h"):
        "the home screen holds the saved-links page",
    ("home/home_screen.cpp", "library/active_downloads_screen.h"):
        "the home screen holds the current-downloads page and feeds it the download page's state",
    ("studio/media_tools_screen.cpp", "splitter/smart_video_splitter_screen.h"):
        "the media tools page opens the timeline editor",
    ("studio/media_action_dialogs.cpp", "splitter/smart_video_splitter_screen.h"):
        "the split dialog gives way to the timeline editor",
    ("shell/my_app.cpp", "splitter/smart_video_splitter_screen.h"):
        "the app root installs the parts sheet that the timeline editor's export opens",
    ("shell/my_app.cpp", "studio/video_parts_sheet.h"):
        "the app root installs the parts sheet that the timeline editor's export opens",
    ("home/home_screen.cpp", "admin/admin_stats_screen.h"):
        "the home screen's back request closes the statistics sub-page first",
    ("home/home_screen.cpp", "shell/settings_screen.h"):
        "the home screen holds the settings page in its slot",
    ("home/home_screen.cpp", "shell/about_app_dialog.h"):
        "the home screen's sidebar and drawer open the About dialog",
    ("library/history_screen.cpp", "studio/media_action_dialogs.h"):
        "a video's media row on the history page opens the MP3 and split dialogs",
    ("library/history_screen.cpp", "studio/video_parts_sheet.h"):
        "a video's media row on the history page opens its parts sheet",
    ("home/home_screen.cpp", "studio/media_tools_screen.h"):
        "the home screen holds the media tools page in its slot",
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def excepted(source, header, exceptions):
    folder = source.split("/")[0]
    for (who, what), _ in exceptions.items():
        if what != header:
            continue
        if who == source or who == folder or (who == "*screens*" and folder in SCREENS):
            return True
    return False


def check_tree(root, exceptions=EXCEPTIONS):
    """Every wrong include under root's app/, host/ and tools/, as 'file:line: reason'."""
    root = pathlib.Path(root)
    app = root / "app"
    problems = []
    for top in ("app", "host", "tools"):
        for path in sorted((root / top).rglob("*")):
            if path.suffix not in (".h", ".cpp") or ".venv" in path.parts:
                continue
            relative = path.relative_to(root).as_posix()
            inside_app = top == "app"
            source = path.relative_to(app).as_posix() if inside_app else relative
            folder = source.split("/")[0] if inside_app else None
            for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                header = match.group(1)
                where = f"{relative}:{number}"
                if header.endswith(".moc"):
                    continue
                if header in GENERATED:
                    if source != GENERATED[header]:
                        problems.append(f"{where}: {header} is read by {GENERATED[header]} only")
                    continue
                target = header.split("/")[0]
                if target not in FOLDERS:
                    if inside_app:
                        problems.append(f'{where}: "{header}" does not name its folder')
                    elif not (path.parent / header).is_file():
                        problems.append(f'{where}: "{header}" names no file')
                    continue
                if not (app / header).is_file():
                    problems.append(f'{where}: "{header}" names no file')
                    continue
                allowed = ALLOWED[folder] if inside_app else OUTSIDE_ALLOWED
                if target in allowed or excepted(source, header, exceptions):
                    continue
                problems.append(f"{where}: {folder or top} may not include {header}")
    return problems


class LayerTest(unittest.TestCase):
    def test_the_tree_keeps_the_layers(self):
        problems = check_tree(SOURCE_DIR)
        self.assertEqual(problems, [], "\n" + "\n".join(problems))

    def test_every_exception_is_still_used(self):
        # An exception nobody needs any more would silently allow a new edge.
        for key in EXCEPTIONS:
            reduced = {k: v for k, v in EXCEPTIONS.items() if k != key}
            self.assertNotEqual(check_tree(SOURCE_DIR, reduced), [], f"unused exception {key}")

    def test_a_wrong_include_fails_naming_file_and_line(self):
        with tempfile.TemporaryDirectory() as tmp:
            root = pathlib.Path(tmp)
            files = {
                "app/platform/paths.h": "#pragma once\n",
                "app/services/store.h": '#pragma once\n#include "platform/paths.h"\n',
                "app/kit/button.h": '#pragma once\n#include "platform/paths.h"\n\n#include "services/store.h"\n',
                "app/kit/card.cpp": '#include "button.h"\n',
                "app/home/page.cpp": '#include "kit/button.h"\n#include "library/list.h"\n',
                "app/library/list.h": "#pragma once\n",
                "host/main.cpp": '#include "kit/button.h"\n',
            }
            for name, text in files.items():
                (root / name).parent.mkdir(parents=True, exist_ok=True)
                (root / name).write_text(text, encoding="utf-8")
            (root / "tools").mkdir()
            problems = check_tree(root)
            self.assertIn("app/kit/button.h:4: kit may not include services/store.h", problems)
            self.assertIn('app/kit/card.cpp:1: "button.h" does not name its folder', problems)
            self.assertIn("app/home/page.cpp:2: home may not include library/list.h", problems)
            self.assertIn("host/main.cpp:1: host may not include kit/button.h", problems)
            self.assertEqual(len(problems), 4, problems)


if __name__ == "__main__":
    unittest.main()
