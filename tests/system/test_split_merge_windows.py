#!/usr/bin/python3
"""A split and a merge through the real windows, as a person does them: the File menu, the
pickers (typing a path into their name box), the chip size, the start button and the finishing
message. The split runs in English, the merge after a switch to Japanese. The chips must equal
the pieces of coreutils split, and the merged file the source.

Runs the built program under Xvfb and drives it through the accessibility tree. Usage:
  test_split_merge_windows.py PATH_TO_TARVEX
Exit code 77 (skipped) only when Xvfb is not installed.
"""
import os
import shutil
import struct
import subprocess
import tempfile

from atspi_session import (application_of, fail, find, press, script_main, start_xvfb, texts_of, wait_for,
                           walk)

CAPTION = "Tarvex for File"
CHIP = 1 << 20
SOURCE_SIZE = 2 * CHIP + CHIP // 2 + 123  # three chips, the last a short one


def lang_texts(program, code):
    """Section -> key -> text of a shipped language file (UTF-16 LE with a byte-order mark)."""
    lang = os.path.join(os.path.dirname(os.path.realpath(program)), "Lang", code + ".lang")
    with open(lang, "rb") as f:
        text = f.read().decode("utf-16-le").lstrip("\ufeff")
    sections, current = {}, None
    for line in text.split("\r\n"):
        if line.startswith("[") and line.endswith("]"):
            current = sections.setdefault(line.strip("[]"), {})
        elif "=" in line and current is not None:
            key, value = line.split("=", 1)
            current[key] = value
    return sections


def shown(text):
    """How a menu or button text with a mnemonic reads in the accessibility tree."""
    return text.replace("&", "")


def under(node, role):
    """The nodes of a role below node, in tree (template) order."""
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
    except NotImplementedError:  # a label that shows a picture
        return node.name
    return t.getText(0, t.characterCount)


def dialog(pyatspi, pid, name):
    return wait_for("the dialog " + repr(name), lambda: find(pyatspi, pid, pyatspi.ROLE_DIALOG, name))


# The pickers' name box and accept button in English and, with the platform's translation, in
# Japanese ("File &name:", "&Open", "&Choose" without their mnemonic marks).
NAME_BOXES = ("File name:", "Directory:", "ファイル名(N):", "ディレクトリ:")
ACCEPT_BUTTONS = ("Open", "Choose", "開く(O)", "選択(C)")


def pick(pyatspi, pid, button, path):
    """Opens a picker with its button, types path into its name box and accepts it."""
    before = {id(d) for d in under_app(pyatspi, pid, pyatspi.ROLE_DIALOG)}
    press(button)

    def new_picker():
        for d in under_app(pyatspi, pid, pyatspi.ROLE_DIALOG):
            if id(d) not in before and any(t.name in NAME_BOXES for t in under(d, pyatspi.ROLE_TEXT)):
                return d
        return None

    picker = wait_for("a picker", new_picker)
    box = next(t for t in under(picker, pyatspi.ROLE_TEXT) if t.name in NAME_BOXES)
    box.queryEditableText().setTextContents(path)
    accept = next(b for b in under(picker, pyatspi.ROLE_PUSH_BUTTON) if b.name in ACCEPT_BUTTONS)
    wait_for("the picker's accept button to be enabled", lambda: accept.getState().contains(pyatspi.STATE_ENABLED))
    press(accept)


def under_app(pyatspi, pid, role):
    return under(application_of(pyatspi, pid), role)


def answer_box(pyatspi, pid, message):
    """Waits for the message box that says message and presses its OK."""
    wait_for("the message " + repr(message), lambda: message in texts_of(pyatspi, pid))
    for box in under_app(pyatspi, pid, pyatspi.ROLE_ALERT) + under_app(pyatspi, pid, pyatspi.ROLE_DIALOG):
        labels = [text_of(n) for n in under(box, pyatspi.ROLE_LABEL)]
        ok = next((b for b in under(box, pyatspi.ROLE_PUSH_BUTTON) if b.name == "OK"), None)
        if message in labels and ok:
            press(ok)
            return
    fail("no OK button on the box " + repr(message))


def gone(pyatspi, pid, role, name):
    return find(pyatspi, pid, role, name) is None


def main(program):
    import pyatspi

    work = tempfile.mkdtemp(prefix="tarvex-windows-")
    runtime = os.path.join(work, "runtime")
    os.mkdir(runtime, 0o700)
    source = os.path.join(work, "film.bin")
    with open(source, "wb") as f:
        f.write(os.urandom(SOURCE_SIZE))
    chips, pieces, merged = (os.path.join(work, d) for d in ("chips", "pieces", "merged"))
    for d in (chips, pieces, merged):
        os.mkdir(d)

    eng, jap = lang_texts(program, "ENG"), lang_texts(program, "JAP")
    xvfb, display = start_xvfb()
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=os.path.join(work, "config"), LANG="en_US.UTF-8",
               HOME=work)
    env.pop("LC_ALL", None)
    env.pop("LC_MESSAGES", None)
    proc = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=None)
    pid = proc.pid
    try:
        wait_for("the main window", lambda: find(pyatspi, pid, pyatspi.ROLE_FRAME, eng["Application"]["Title"]))

        # Split in English.
        press(wait_for("the split item", lambda: find(pyatspi, pid, pyatspi.ROLE_MENU_ITEM,
                                                      shown(eng["File Menu"]["1001"]))))
        split = dialog(pyatspi, pid, eng["Doc Comminute Dialog"]["Dialog Title"])
        dots = [b for b in under(split, pyatspi.ROLE_PUSH_BUTTON) if b.name == "..."]
        fields = under(split, pyatspi.ROLE_TEXT)  # source, chip size, chip count, folder
        if len(dots) != 2 or len(fields) != 4:
            fail("the split dialog has %d pickers and %d fields" % (len(dots), len(fields)))
        pick(pyatspi, pid, dots[0], source)
        wait_for("the source path in its field", lambda: text_of(fields[0]) == source)
        pick(pyatspi, pid, dots[1], chips)
        wait_for("the folder in its field", lambda: text_of(fields[3]) == chips)
        fields[1].queryEditableText().setTextContents("1")
        press(next(b for b in under(split, pyatspi.ROLE_PUSH_BUTTON)
                   if b.name == shown(eng["Doc Comminute Dialog"]["Comminute"])))
        answer_box(pyatspi, pid, "The File Comminuting is Finished!")
        wait_for("the split dialog to close", lambda: gone(pyatspi, pid, pyatspi.ROLE_DIALOG,
                                                           eng["Doc Comminute Dialog"]["Dialog Title"]))

        subprocess.run(["split", "-b", "1M", "--numeric-suffixes=1", "-a", "2", source,
                        os.path.join(pieces, "film.bin.D")], check=True)
        expected = sorted(os.listdir(pieces))
        got = sorted(n for n in os.listdir(chips) if n != "film.bin.DQK")
        if got != expected:
            fail("chips %s, coreutils pieces %s" % (got, expected))
        for name in expected:
            with open(os.path.join(chips, name), "rb") as a, open(os.path.join(pieces, name), "rb") as b:
                if a.read() != b.read():
                    fail(name + " differs from the coreutils piece")
        with open(os.path.join(chips, "film.bin.DQK"), "rb") as f:
            if f.read() != struct.pack("<I", 3):
                fail("the header chip does not hold 3")

        # Merge in Japanese.
        press(wait_for("the Japanese item", lambda: find(pyatspi, pid, pyatspi.ROLE_MENU_ITEM,
                                                         shown(eng["Lang Menu"]["1003"]))))
        wait_for("the Japanese caption", lambda: find(pyatspi, pid, pyatspi.ROLE_FRAME, jap["Application"]["Title"]))
        press(wait_for("the merge item", lambda: find(pyatspi, pid, pyatspi.ROLE_MENU_ITEM,
                                                      shown(jap["File Menu"]["1002"]))))
        merge = dialog(pyatspi, pid, jap["Doc Merge Dialog"]["Dialog Title"])
        dots = [b for b in under(merge, pyatspi.ROLE_PUSH_BUTTON) if b.name == "..."]
        fields = under(merge, pyatspi.ROLE_TEXT)  # header chip, chip total, folder, file name
        if len(dots) != 2 or len(fields) != 4:
            fail("the merge dialog has %d pickers and %d fields" % (len(dots), len(fields)))
        pick(pyatspi, pid, dots[0], os.path.join(chips, "film.bin.DQK"))
        wait_for("the chip total and the name", lambda: text_of(fields[1]) == "3" and text_of(fields[3]) == "film.bin")
        pick(pyatspi, pid, dots[1], merged)
        wait_for("the folder in its field", lambda: text_of(fields[2]) == merged)
        press(next(b for b in under(merge, pyatspi.ROLE_PUSH_BUTTON)
                   if b.name == shown(jap["Doc Merge Dialog"]["Merge"])))
        answer_box(pyatspi, pid, "The File Merging is Finished!")
        wait_for("the merge dialog to close", lambda: gone(pyatspi, pid, pyatspi.ROLE_DIALOG,
                                                           jap["Doc Merge Dialog"]["Dialog Title"]))
        with open(source, "rb") as a, open(os.path.join(merged, "film.bin"), "rb") as b:
            if a.read() != b.read():
                fail("the merged file differs from the source")

        press(wait_for("the exit item", lambda: find(pyatspi, pid, pyatspi.ROLE_MENU_ITEM, shown(jap["File Menu"]["1003"]))))
        wait_for("the program to end", lambda: proc.poll() is not None)
        if proc.returncode != 0:
            fail("the program ended with %d" % proc.returncode)
        print("PASS", flush=True)
        return 0
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    script_main(__file__, __doc__, main)
