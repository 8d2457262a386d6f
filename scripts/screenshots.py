#!/usr/bin/python3
"""Takes the screenshots of docs/screenshots/ from the built program: the main window, the split
dialog in the middle of a run, the merge dialog with a chip set chosen, and the About box, in
English and in Japanese (main-en.png, split-en.png, merge-en.png, about-en.png, then -ja), under
Qt's own style in light colours; then the same under that style in dark colours (a desktop's dark
colour scheme), and under Adwaita light and dark where adwaita-qt6 is installed
(main-en-fusion-dark.png, ..., about-ja-adwaita-dark.png).

Runs the program under Xvfb with openbox (for the window frames), drives it through the
accessibility tree as the real-window tests do, and captures each window with ImageMagick's
import. The split is slowed down by strace (a delay on each read of the source) and held still
once its bar is under way, so that it can be caught part done. Run it again whenever the windows change, and commit the pictures.
  scripts/screenshots.py [PROGRAM]     PROGRAM defaults to build/bin/tarvex
"""
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.dont_write_bytecode = True  # the helpers below come from the source tree; leave it clean
sys.path.insert(0, os.path.join(ROOT, "tests", "system"))
from atspi_session import (MERGE_BROWSE, Session, browse_buttons, dialog, fail, fill_split, find, lang_texts, pick, press,  # noqa: E402
                           script_main, stop, text_of, under, wait_for, x_env)

OUT = os.path.join(ROOT, "docs", "screenshots")
LOCALES = (("en", "en_US.UTF-8", "ENG"), ("ja", "ja_JP.UTF-8", "JAP"))
CHIP = 1 << 20
SOURCE_CHIPS = 40
READ_DELAY_US = 6000  # per read of the source: about 4 s for the whole split

# A dark colour scheme as a KDE desktop keeps it; Qt's KDE platform theme reads it from kdeglobals.
DARK_SCHEME = """[Colors:Window]
BackgroundNormal=42,46,50
ForegroundNormal=252,252,252
[Colors:View]
BackgroundNormal=27,30,32
ForegroundNormal=252,252,252
ForegroundLink=29,153,243
ForegroundVisited=155,89,182
[Colors:Button]
BackgroundNormal=49,54,59
ForegroundNormal=252,252,252
[Colors:Selection]
BackgroundNormal=61,174,233
ForegroundNormal=252,252,252
"""

# Suffix of the pictures, the program's environment, and whether the desktop's scheme is dark.
STYLES = (("", {"QT_STYLE_OVERRIDE": "Fusion"}, False),
          ("-fusion-dark", {"QT_STYLE_OVERRIDE": "Fusion", "QT_QPA_PLATFORMTHEME": "kde", "KDE_SESSION_VERSION": "5",
                            "XDG_CURRENT_DESKTOP": "KDE"}, True),
          ("-adwaita-light", {"QT_STYLE_OVERRIDE": "Adwaita"}, False),
          ("-adwaita-dark", {"QT_STYLE_OVERRIDE": "Adwaita-Dark"}, False))


class Screen:
    """The X display: its clients as the window manager lists them, and captures of them."""

    def __init__(self, display):
        self.env = x_env(display)

    def clients(self, pid):
        out = subprocess.run(["xprop", "-root", "_NET_CLIENT_LIST"], env=self.env, capture_output=True, text=True).stdout
        ids = [w.strip(",") for w in out.split("#", 1)[-1].split()] if "#" in out else []
        return [w for w in ids if "= %d\n" % pid in subprocess.run(["xprop", "-id", w, "_NET_WM_PID"], env=self.env,
                                                                      capture_output=True, text=True).stdout]

    def new_client(self, pid, known):
        return wait_for("a new window", lambda: next((w for w in self.clients(pid) if w not in known), None))

    def capture(self, window, name):
        time.sleep(0.5)  # let the window manager draw the frame and the program paint
        path = os.path.join(OUT, name)
        subprocess.run(["import", "-frame", "-window", window, path], env=self.env, check=True)
        print("wrote", os.path.relpath(path, ROOT), flush=True)


def make_chip_set(folder, name, chips):
    for i in range(1, chips + 1):
        with open(os.path.join(folder, "%s.D%02d" % (name, i)), "wb") as f:
            f.write(os.urandom(CHIP if i < chips else CHIP // 3))
    with open(os.path.join(folder, name + ".DQK"), "wb") as f:
        f.write(struct.pack("<I", chips))


def shoot(pyatspi, program, session, screen, suffix, locale, code, style_env, dark_scheme):
    texts = lang_texts(program, code)
    work = session.work
    # The fields show the ends of the paths: short, plain folder names read best.
    for d in os.listdir(work):
        shutil.rmtree(os.path.join(work, d))
    home = os.path.join(work, "home")
    os.makedirs(session.runtime, 0o700)
    videos, chips, photos, downloads = (os.path.join(home, d) for d in ("Videos", "Videos/Chips", "Photos", "Downloads"))
    for d in (videos, chips, photos, downloads):
        os.makedirs(d)
    source = os.path.join(videos, "holiday-video.mkv")
    with open(source, "wb") as f:
        for _ in range(SOURCE_CHIPS):
            f.write(os.urandom(CHIP))
    make_chip_set(downloads, "photos.tar", 3)
    config = os.path.join(home, "config")
    if dark_scheme:
        os.makedirs(config)
        with open(os.path.join(config, "kdeglobals"), "w") as f:
            f.write(DARK_SCHEME)

    proc = session.launch(program, session.env(XDG_CONFIG_HOME=config, HOME=home, LANG=locale, **style_env))
    pid = proc.pid
    tracer = None

    def item(section, key):
        name = texts[section][key].replace("&", "")
        return wait_for("the menu item " + name, lambda: find(pyatspi, pid, pyatspi.ROLE_MENU_ITEM, name))

    def button(node, name):
        return next(b for b in under(node, pyatspi.ROLE_PUSH_BUTTON) if b.name == name.replace("&", ""))

    try:
        wait_for("the main window", lambda: find(pyatspi, pid, pyatspi.ROLE_FRAME, texts["Application"]["Title"]))
        main_window = screen.new_client(pid, [])
        screen.capture(main_window, "main-%s.png" % suffix)

        known = screen.clients(pid)
        press(item("Help Menu", "1001"))
        about = dialog(pyatspi, pid, "About Tarvex for File")
        screen.capture(screen.new_client(pid, known), "about-%s.png" % suffix)
        press(button(about, "OK"))
        wait_for("the About box to close", lambda: find(pyatspi, pid, pyatspi.ROLE_DIALOG, "About Tarvex for File") is None)

        known = screen.clients(pid)
        press(item("File Menu", "1002"))
        merge_title = texts["Doc Merge Dialog"]["Dialog Title"]
        merge = dialog(pyatspi, pid, merge_title)
        window = screen.new_client(pid, known)
        dots = browse_buttons(pyatspi, merge, MERGE_BROWSE)
        fields = under(merge, pyatspi.ROLE_TEXT)
        pick(pyatspi, pid, dots[0], os.path.join(downloads, "photos.tar.DQK"), until_closed=True)
        wait_for("the chip total", lambda: text_of(fields[1]) == "3")
        pick(pyatspi, pid, dots[1], photos, until_closed=True)
        wait_for("the folder", lambda: text_of(fields[2]) == photos)
        screen.capture(window, "merge-%s.png" % suffix)
        press(button(merge, texts["Doc Merge Dialog"]["Close"]))
        wait_for("the merge dialog to close", lambda: find(pyatspi, pid, pyatspi.ROLE_DIALOG, merge_title) is None)

        known = screen.clients(pid)
        press(item("File Menu", "1001"))
        split = dialog(pyatspi, pid, texts["Doc Comminute Dialog"]["Dialog Title"])
        window = screen.new_client(pid, known)
        fill_split(pyatspi, pid, split, source, chips, until_closed=True)
        # Every read of the source waits a little, so the run can be seen half done.
        tracer = subprocess.Popen(["strace", "-f", "-qq", "-o", "/dev/null", "-p", str(pid), "-P", source,
                                   "-e", "trace=read,pread64,copy_file_range",
                                   "-e", "inject=read,pread64,copy_file_range:delay_exit=%d" % READ_DELAY_US],
                                  stderr=subprocess.DEVNULL)
        time.sleep(1)  # strace attaches to every thread before the run starts
        press(button(split, texts["Doc Comminute Dialog"]["Comminute"]))
        bar = under(split, pyatspi.ROLE_PROGRESS_BAR)[0]
        wait_for("the run to be well under way", lambda: bar.queryValue().currentValue >= 30)
        # Held still while the picture is taken: the screen keeps what the program last drew.
        os.kill(pid, signal.SIGSTOP)
        try:
            screen.capture(window, "split-%s.png" % suffix)
        finally:
            os.kill(pid, signal.SIGCONT)
    finally:
        if tracer:
            tracer.kill()
            tracer.wait()
        stop(proc)


def update_metainfo():
    """Writes the pictures' sizes into the metainfo's image elements that show them."""
    import re

    path = os.path.join(ROOT, "packaging", "org.tarvex.Tarvex.metainfo.xml")
    with open(path, encoding="utf-8") as f:
        text = f.read()

    def sized(match):
        name = match.group(3)
        with open(os.path.join(OUT, name), "rb") as f:
            width, height = struct.unpack(">II", f.read(24)[16:24])
        return '%swidth="%d" height="%d"%s%s' % (match.group(1), width, height, match.group(2), name)

    text = re.sub(r'(<image [^>]*?)width="\d+" height="\d+"([^>]*>[^<]*/)([\w-]+\.png)', sized, text)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def adwaita_installed():
    return subprocess.run(["dpkg-query", "-W", "-f=${Status}", "adwaita-qt6"], capture_output=True,
                          text=True).stdout.endswith("installed")


def main(program):
    import pyatspi

    if not shutil.which("openbox") or not shutil.which("import"):
        fail("needs openbox and imagemagick")
    os.makedirs(OUT, exist_ok=True)
    with Session(work=os.path.join(tempfile.gettempdir(), "tarvex"), window_manager=True) as session:
        screen = Screen(session.display)
        styles = [s for s in STYLES if "Adwaita" not in s[1]["QT_STYLE_OVERRIDE"] or adwaita_installed()]
        for style, style_env, dark_scheme in styles:
            for suffix, locale, code in LOCALES:
                shoot(pyatspi, program, session, screen, suffix + style, locale, code, style_env, dark_scheme)
        update_metainfo()
        return 0


if __name__ == "__main__":
    if len(sys.argv) == 1:
        sys.argv.append(os.path.join(ROOT, "build", "bin", "tarvex"))
    script_main(__file__, __doc__, main)
