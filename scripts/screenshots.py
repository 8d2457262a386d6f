#!/usr/bin/python3
"""Takes the screenshots of docs/screenshots/ from the built program: the main window, the split
dialog in the middle of a run, the merge dialog with a chip set chosen, and the About box, in
English and in Japanese (main-en.png, split-en.png, merge-en.png, about-en.png, then -ja).

Runs the program under Xvfb with openbox (for the window frames), drives it through the
accessibility tree as the real-window tests do, and captures each window with ImageMagick's
import. The split is slowed down by strace (a delay on each read of the source) so that it can
be caught half done. Run it again whenever the windows change, and commit the pictures.
  scripts/screenshots.py [PROGRAM]     PROGRAM defaults to build/bin/tarvex
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.dont_write_bytecode = True  # the helpers below come from the source tree; leave it clean
sys.path.insert(0, os.path.join(ROOT, "tests", "system"))
sys.path.insert(0, os.path.join(ROOT, "tests", "package"))
from atspi_session import application_of, fail, find, press, script_main, start_xvfb, wait_for, walk  # noqa: E402
from package_files import lang_texts  # noqa: E402

OUT = os.path.join(ROOT, "docs", "screenshots")
LOCALES = (("en", "en_US.UTF-8", "ENG"), ("ja", "ja_JP.UTF-8", "JAP"))
CHIP = 1 << 20
SOURCE_CHIPS = 40
READ_DELAY_US = 6000  # per read of the source: about 4 s for the whole split


def texts_of_language(program, code):
    return lang_texts(os.path.join(os.path.dirname(os.path.realpath(program)), "Lang", code + ".lang"))


def under(node, role):
    found = []
    for n in walk(node):
        try:
            if n.getRole() == role:
                found.append(n)
        except Exception:
            continue
    return found


def text_of(node):
    try:
        t = node.queryText()
    except NotImplementedError:
        return node.name
    return t.getText(0, t.characterCount)


# The pickers' name box and accept button in English and, translated by Qt, in Japanese.
NAME_BOXES = ("File name:", "Directory:", "ファイル名(N):", "ディレクトリ:")
ACCEPT_BUTTONS = ("Open", "Choose", "開く(O)", "選択(C)")


def pick(pyatspi, app, button, path):
    """Opens a picker with its button, types path into its name box and accepts it."""
    before = {id(d) for d in under(app(), pyatspi.ROLE_DIALOG)}
    press(button)

    def new_picker():
        for d in under(app(), pyatspi.ROLE_DIALOG):
            if id(d) not in before and any(t.name in NAME_BOXES for t in under(d, pyatspi.ROLE_TEXT)):
                return d
        return None

    picker = wait_for("a picker", new_picker)
    box = next(t for t in under(picker, pyatspi.ROLE_TEXT) if t.name in NAME_BOXES)
    box.queryEditableText().setTextContents(path)
    accept = next(b for b in under(picker, pyatspi.ROLE_PUSH_BUTTON) if b.name in ACCEPT_BUTTONS)
    wait_for("the picker's accept button", lambda: accept.getState().contains(pyatspi.STATE_ENABLED))
    press(accept)
    wait_for("the picker to close", lambda: picker not in under(app(), pyatspi.ROLE_DIALOG))


class Screen:
    """The X display: its clients as the window manager lists them, and captures of them."""

    def __init__(self, display):
        self.env = dict(os.environ, DISPLAY=display)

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


def shoot(pyatspi, program, screen, work, suffix, locale, code):
    texts = texts_of_language(program, code)
    # The fields show the ends of the paths: short, plain folder names read best.
    for d in os.listdir(work):
        shutil.rmtree(os.path.join(work, d))
    home = os.path.join(work, "home")
    runtime = os.path.join(work, "runtime")
    os.makedirs(runtime, 0o700)
    videos, chips, photos, downloads = (os.path.join(home, d) for d in ("Videos", "Videos/Chips", "Photos", "Downloads"))
    for d in (videos, chips, photos, downloads):
        os.makedirs(d)
    source = os.path.join(videos, "holiday-video.mkv")
    with open(source, "wb") as f:
        for _ in range(SOURCE_CHIPS):
            f.write(os.urandom(CHIP))
    make_chip_set(downloads, "photos.tar", 3)

    env = dict(screen.env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", XDG_RUNTIME_DIR=runtime,
               XDG_CONFIG_HOME=os.path.join(home, "config"), HOME=home, LANG=locale)
    env.pop("LC_ALL", None)
    env.pop("LC_MESSAGES", None)
    proc = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL)
    pid = proc.pid
    tracer = None

    def app():
        return application_of(pyatspi, pid)

    def item(section, key):
        name = texts[section][key].replace("&", "")
        return wait_for("the menu item " + name, lambda: find(pyatspi, pid, pyatspi.ROLE_MENU_ITEM, name))

    def dialog(name):
        return wait_for("the dialog " + name, lambda: find(pyatspi, pid, pyatspi.ROLE_DIALOG, name))

    def button(node, name):
        return next(b for b in under(node, pyatspi.ROLE_PUSH_BUTTON) if b.name == name.replace("&", ""))

    try:
        wait_for("the main window", lambda: find(pyatspi, pid, pyatspi.ROLE_FRAME, texts["Application"]["Title"]))
        main_window = screen.new_client(pid, [])
        screen.capture(main_window, "main-%s.png" % suffix)

        known = screen.clients(pid)
        press(item("Help Menu", "1001"))
        about = dialog("About Tarvex for File")
        screen.capture(screen.new_client(pid, known), "about-%s.png" % suffix)
        press(button(about, "OK"))
        wait_for("the About box to close", lambda: find(pyatspi, pid, pyatspi.ROLE_DIALOG, "About Tarvex for File") is None)

        known = screen.clients(pid)
        press(item("File Menu", "1002"))
        merge_title = texts["Doc Merge Dialog"]["Dialog Title"]
        merge = dialog(merge_title)
        window = screen.new_client(pid, known)
        dots = [b for b in under(merge, pyatspi.ROLE_PUSH_BUTTON) if b.name == "..."]
        fields = under(merge, pyatspi.ROLE_TEXT)
        pick(pyatspi, app, dots[0], os.path.join(downloads, "photos.tar.DQK"))
        wait_for("the chip total", lambda: text_of(fields[1]) == "3")
        pick(pyatspi, app, dots[1], photos)
        wait_for("the folder", lambda: text_of(fields[2]) == photos)
        screen.capture(window, "merge-%s.png" % suffix)
        press(button(merge, texts["Doc Merge Dialog"]["Close"]))
        wait_for("the merge dialog to close", lambda: find(pyatspi, pid, pyatspi.ROLE_DIALOG, merge_title) is None)

        known = screen.clients(pid)
        press(item("File Menu", "1001"))
        split = dialog(texts["Doc Comminute Dialog"]["Dialog Title"])
        window = screen.new_client(pid, known)
        dots = [b for b in under(split, pyatspi.ROLE_PUSH_BUTTON) if b.name == "..."]
        fields = under(split, pyatspi.ROLE_TEXT)
        pick(pyatspi, app, dots[0], source)
        wait_for("the source", lambda: text_of(fields[0]) == source)
        pick(pyatspi, app, dots[1], chips)
        wait_for("the folder", lambda: text_of(fields[3]) == chips)
        fields[1].queryEditableText().setTextContents("1")
        # Every read of the source waits a little, so the run can be seen half done.
        tracer = subprocess.Popen(["strace", "-f", "-qq", "-o", "/dev/null", "-p", str(pid), "-P", source,
                                   "-e", "trace=read,pread64,copy_file_range",
                                   "-e", "inject=read,pread64,copy_file_range:delay_exit=%d" % READ_DELAY_US],
                                  stderr=subprocess.DEVNULL)
        time.sleep(1)  # strace attaches to every thread before the run starts
        press(button(split, texts["Doc Comminute Dialog"]["Comminute"]))
        wait_for("the run to be half done",
                 lambda: len(os.listdir(chips)) >= SOURCE_CHIPS * 2 // 5)
        screen.capture(window, "split-%s.png" % suffix)
    finally:
        if tracer:
            tracer.kill()
            tracer.wait()
        proc.kill()
        proc.wait()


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


def main(program):
    import pyatspi

    if not shutil.which("openbox") or not shutil.which("import"):
        fail("needs openbox and imagemagick")
    os.makedirs(OUT, exist_ok=True)
    work = os.path.join(tempfile.gettempdir(), "tarvex")
    shutil.rmtree(work, ignore_errors=True)
    os.mkdir(work, 0o700)
    xvfb, display = start_xvfb()
    screen = Screen(display)
    wm = subprocess.Popen(["openbox"], env=screen.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_for("the window manager", lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in subprocess.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=screen.env, capture_output=True, text=True).stdout)
        for suffix, locale, code in LOCALES:
            shoot(pyatspi, program, screen, work, suffix, locale, code)
        update_metainfo()
        return 0
    finally:
        wm.terminate()
        wm.wait()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    if len(sys.argv) == 1:
        sys.argv.append(os.path.join(ROOT, "build", "bin", "tarvex"))
    script_main(__file__, __doc__, main)
