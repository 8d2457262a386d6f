#!/usr/bin/python3
"""Starts Tarvex the way a desktop does, from the Exec line of its menu entry (found on PATH),
under Xvfb, once in English and once in Japanese. Each time the main window must appear in the
accessibility tree with the caption of that language's file (so the program found its language
files through the bin link), and every window it maps must carry the menu entry's
StartupWMClass (so docks group them with the entry) and an icon.

Usage: start_from_desktop_entry.py DESKTOP_FILE
"""
import os
import shlex
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "system"))
from atspi_session import fail, find, script_main, start_xvfb, wait_for  # noqa: E402
from package_files import desktop_entry, lang_texts  # noqa: E402

LOCALES = (("en_US.UTF-8", "ENG"), ("ja_JP.UTF-8", "JAP"))


def title(program, code):
    lang = os.path.join(os.path.dirname(os.path.realpath(program)), "Lang", code + ".lang")
    return lang_texts(lang)["Application"]["Title"]


def x_windows_of(display, pid):
    """The mapped top-level windows of process pid: id -> (WM_CLASS text, has an icon)."""
    env = dict(os.environ, DISPLAY=display)
    tree = subprocess.run(["xwininfo", "-root", "-children"], env=env, capture_output=True, text=True).stdout
    found = {}
    for line in tree.splitlines():
        words = line.split()
        if not words or not words[0].startswith("0x"):
            continue
        wid = words[0]
        info = subprocess.run(["xwininfo", "-id", wid], env=env, capture_output=True, text=True).stdout
        if "IsViewable" not in info:
            continue
        props = subprocess.run(["xprop", "-id", wid, "_NET_WM_PID", "WM_CLASS", "_NET_WM_ICON"], env=env,
                               capture_output=True, text=True).stdout
        if "_NET_WM_PID(CARDINAL) = %d\n" % pid not in props:
            continue
        wm_class = next((p.split(" = ", 1)[1] for p in props.splitlines() if p.startswith("WM_CLASS(")), "")
        found[wid] = (wm_class, "_NET_WM_ICON(CARDINAL)" in props)
    return found


def main(desktop):
    import pyatspi

    entry = desktop_entry(desktop)
    argv = [w for w in shlex.split(entry["Exec"]) if not w.startswith("%")]
    program = shutil.which(argv[0])
    if not program:
        fail("%s of the menu entry is not on PATH" % argv[0])
    wm_class = entry.get("StartupWMClass")
    if not wm_class:
        fail("the menu entry has no StartupWMClass")

    xvfb, display = start_xvfb()
    work = tempfile.mkdtemp(prefix="tarvex-desktop-")
    try:
        for locale, code in LOCALES:
            runtime = os.path.join(work, code, "runtime")
            os.makedirs(runtime, 0o700)
            env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                       XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=os.path.join(work, code, "config"),
                       HOME=os.path.join(work, code), LANG=locale)
            env.pop("LC_ALL", None)
            env.pop("LC_MESSAGES", None)
            proc = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL)
            try:
                caption = title(program, code)
                wait_for("the main window %r" % caption, lambda: find(pyatspi, proc.pid, pyatspi.ROLE_FRAME, caption))
                windows = wait_for("the mapped windows", lambda: x_windows_of(display, proc.pid))
                for wid, (got_class, has_icon) in windows.items():
                    instance_class = [w.strip(' "') for w in got_class.split(",")]
                    if len(instance_class) != 2 or instance_class[1] != wm_class:
                        fail("window %s has WM_CLASS %s, the menu entry says StartupWMClass=%s" % (wid, got_class, wm_class))
                    if not has_icon:
                        fail("window %s has no icon" % wid)
                print("ok: %s started in %s, %d window(s) of class %s" % (argv[0], locale, len(windows), wm_class))
            finally:
                proc.terminate()
                proc.wait()
        print("PASS", flush=True)
        return 0
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    script_main(__file__, __doc__, main)
