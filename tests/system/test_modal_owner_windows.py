#!/usr/bin/python3
"""A main window that owns an open dialog behaves as a disabled owner does, under a real window
manager (openbox): the window manager's close request (close box, Alt+F4, wmctrl -c) does not
end the program, also while a split runs; activating the main window (wmctrl -a, a click) brings
the dialog forward with the keyboard, so that Esc closes it. The dialog is a fixed-size window
held to its owner: the window manager offers neither resizing nor maximising for it, while the
main window keeps both.

Runs the built program under Xvfb with openbox and drives it through the accessibility tree and
the window manager. Usage:
  test_modal_owner_windows.py PATH_TO_TARVEX
Exit code 77 (skipped) only when Xvfb, openbox or wmctrl is not installed.
"""
import os
import subprocess

from atspi_session import (Session, active_x_window, answer_box, dialog, fail, fill_split, find, lang_texts, press,
                           script_main, shown, texts_of, under, wait_for, wait_for_exit, wmctrl, x_env, x_window,
                           x_windows)

CHIP = 1 << 20
RESIZING = ("_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT")


def x_properties(display, window):
    """What the window manager allows the window, its size hints and its owner, read with xprop."""
    out = subprocess.run(["xprop", "-id", str(window), "_NET_WM_ALLOWED_ACTIONS", "WM_NORMAL_HINTS",
                          "WM_TRANSIENT_FOR", "_MOTIF_WM_HINTS"],
                         env=x_env(display), capture_output=True, text=True, check=True).stdout
    props = {"actions": set(), "min": None, "max": None, "owner": None, "motif": None}
    for line in out.splitlines():
        line = line.strip()
        if line.startswith("_NET_WM_ALLOWED_ACTIONS(ATOM) ="):
            props["actions"] = {a.strip() for a in line.split("=", 1)[1].split(",")}
        elif line.startswith("program specified minimum size:"):
            props["min"] = line.split(":", 1)[1].strip()
        elif line.startswith("program specified maximum size:"):
            props["max"] = line.split(":", 1)[1].strip()
        elif line.startswith("_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) ="):
            props["motif"] = [int(v, 16) for v in line.split("=", 1)[1].split(",")]
        elif line.startswith("WM_TRANSIENT_FOR(WINDOW):"):
            props["owner"] = int(line.rsplit(None, 1)[1], 16)
    return props


def check_frames(display, main_id, dialog_id):
    # The window manager sets the allowed actions once it manages the window: wait for them.
    # Minimising is not checked there: openbox offers it for every dialog-typed window, whatever
    # the Motif hints say; the hints themselves are checked instead.
    dialog_props = wait_for("the dialog's allowed actions", lambda: x_properties(display, dialog_id)["actions"]
                            and x_properties(display, dialog_id))
    offered = sorted(set(RESIZING) & dialog_props["actions"])
    if offered:
        fail("the dialog can be resized or maximised: %s" % offered)
    if dialog_props["min"] is None or dialog_props["min"] != dialog_props["max"]:
        fail("the dialog's size hints are not fixed: min %s, max %s" % (dialog_props["min"], dialog_props["max"]))
    # Motif hints: functions without resize (2), minimise (8), maximise (16); decorations without
    # the resize handle (4), minimise (32), maximise (64) boxes.
    motif = dialog_props["motif"]
    if not motif or motif[0] & 3 != 3 or motif[1] & (2 | 8 | 16) or motif[2] & (4 | 32 | 64):
        fail("the dialog's Motif hints offer a sizeable frame: %s" % motif)
    if dialog_props["owner"] != main_id:
        fail("the dialog is not transient for the main window (%s)" % dialog_props["owner"])
    missing = sorted(set(RESIZING + ("_NET_WM_ACTION_MINIMIZE",)) - x_properties(display, main_id)["actions"])
    if missing:
        fail("the main window lost %s" % missing)


def main(program):
    import pyatspi

    with Session("tarvex-modal-", window_manager=True) as session:
        work, display = session.work, session.display
        source = os.path.join(work, "film.bin")
        with open(source, "wb") as f:
            f.write(os.urandom(24 * CHIP + 5))
        chips = os.path.join(work, "chips")
        os.mkdir(chips)

        eng = lang_texts(program, "ENG")
        title = eng["Application"]["Title"]
        split_title = eng["Doc Comminute Dialog"]["Dialog Title"]
        proc = session.launch(program, session.env(HOME=work))
        pid = proc.pid

        def open_split():
            press(wait_for("the split item", lambda: find(pyatspi, pid, pyatspi.ROLE_MENU_ITEM,
                                                          shown(eng["File Menu"]["1001"]))))
            return dialog(pyatspi, pid, split_title)

        def split_closed():
            return find(pyatspi, pid, pyatspi.ROLE_DIALOG, split_title) is None and \
                all(t != split_title for _, t in x_windows(display))

        def alive():
            if proc.poll() is not None:
                fail("the program ended (%d)" % proc.returncode)
            if find(pyatspi, pid, pyatspi.ROLE_FRAME, title) is None:
                fail("the main window is gone")

        wait_for("the main window", lambda: find(pyatspi, pid, pyatspi.ROLE_FRAME, title))
        main_id = x_window(display, title)

        # A close request to the main window while the dialog is open is refused. The dialog's own
        # close request, made after it, is handled after it: once the dialog is gone, the main
        # window has had its request too.
        open_split()
        split_id = x_window(display, split_title)
        check_frames(display, main_id, split_id)
        wmctrl(display, "-i", "-c", hex(main_id))
        wmctrl(display, "-i", "-c", hex(split_id))
        wait_for("the idle dialog to close on its own close request", split_closed)
        alive()

        # Activating the owner brings the dialog forward with the keyboard: Esc closes it.
        open_split()
        split_id = x_window(display, split_title)
        wmctrl(display, "-i", "-a", hex(main_id))
        wait_for("the dialog to be the active window", lambda: active_x_window(display) == split_id)
        subprocess.run(["xdotool", "key", "Escape"], env=x_env(display), check=True)
        wait_for("Esc to close the dialog", split_closed)
        alive()

        # The same with a click on the main window, outside the dialog.
        open_split()
        split_id = x_window(display, split_title)
        geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(main_id)], env=x_env(display),
                                  capture_output=True, text=True, check=True).stdout
        g = dict(line.split("=") for line in geometry.split())
        # Left of the dialog, in the title view; well inside, whatever the decorations' size.
        subprocess.run(["xdotool", "mousemove", str(int(g["X"]) + 30), str(int(g["Y"]) + int(g["HEIGHT"]) // 2),
                        "click", "1"], env=x_env(display), check=True)
        wait_for("the dialog to be active after the click", lambda: active_x_window(display) == split_id)
        subprocess.run(["xdotool", "key", "Escape"], env=x_env(display), check=True)
        wait_for("Esc to close the dialog after the click", split_closed)
        alive()

        # In the middle of a split: close requests to the main window change nothing; the set is whole.
        split = open_split()
        fill_split(pyatspi, pid, split, source, chips)
        press(next(b for b in under(split, pyatspi.ROLE_PUSH_BUTTON)
                   if b.name == shown(eng["Doc Comminute Dialog"]["Comminute"])))
        finished = "The File Comminuting is Finished!"
        while finished not in texts_of(pyatspi, pid):
            wmctrl(display, "-i", "-c", hex(main_id))
            alive()
        answer_box(pyatspi, pid, finished)
        wait_for("the split dialog to close", split_closed)
        alive()
        names = sorted(os.listdir(chips))
        expected = sorted(["film.bin.D%02d" % i for i in range(1, 26)] + ["film.bin.DQK", "film.bin.sha256"])
        if names != expected:
            fail("the chip set is %s" % names)

        # With no dialog open, the close request ends the program as usual.
        wmctrl(display, "-i", "-c", hex(main_id))
        wait_for_exit(proc, "the program to end on the close request")
        print("PASS", flush=True)
        return 0


if __name__ == "__main__":
    script_main(__file__, __doc__, main)
