#!/usr/bin/python3
"""One running copy per user: a second copy of the real program says so and ends, the first
goes on; after the first has exited, or was killed with SIGKILL, a new copy starts normally.

Runs the built program under Xvfb and reads and drives its windows through the accessibility
tree (AT-SPI, on a D-Bus session of its own), as a person would. Usage:
  test_single_instance.py PATH_TO_TARVEX
Exit code 77 (skipped) only when Xvfb is not installed.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
INNER = "TARVEX_SINGLE_INSTANCE_INNER"
WAIT = 60  # seconds; only a bound for things that must happen, never a measure
MESSAGE = "An instance of Tarvex for File has been running!"
CAPTION = "Tarvex for File"


def fail(text):
    print("FAIL:", text, flush=True)
    sys.exit(1)


def wait_for(what, predicate):
    deadline = time.monotonic() + WAIT
    while time.monotonic() < deadline:
        result = predicate()
        if result:
            return result
        time.sleep(0.1)
    fail("timed out waiting for " + what)


def start_xvfb():
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_fd, 16)
        if not chunk:
            fail("Xvfb did not start")
        number += chunk
    os.close(read_fd)
    return xvfb, ":" + number.decode().strip()


def walk(node, depth=0):
    if node is None or depth > 30:
        return
    yield node
    try:
        count = node.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1)


def application_of(pyatspi, pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        try:
            app = desktop.getChildAtIndex(i)
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def find(pyatspi, pid, role, name):
    app = application_of(pyatspi, pid)
    for node in walk(app):
        try:
            if node.getRole() == role and node.name == name:
                return node
        except Exception:
            continue
    return None


def texts_of(pyatspi, pid):
    found = []
    for node in walk(application_of(pyatspi, pid)):
        try:
            found.append(node.name)
            if node.getRole() == pyatspi.ROLE_LABEL:
                text = node.queryText()
                found.append(text.getText(0, text.characterCount))
        except Exception:
            continue
    return found


def press(node):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i).lower() in ("press", "click", "activate", "toggle"):
            action.doAction(i)
            return
    action.doAction(0)


def main(program):
    import pyatspi

    work = tempfile.mkdtemp(prefix="tarvex-single-")
    runtime = os.path.join(work, "runtime")
    os.mkdir(runtime, 0o700)
    xvfb, display = start_xvfb()
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=os.path.join(work, "config"), LANG="en_US.UTF-8")
    env.pop("LC_ALL", None)
    env.pop("LC_MESSAGES", None)
    procs = []

    def launch():
        p = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=None)
        procs.append(p)
        return p

    def frame_of(p):
        return wait_for("the main window of process %d" % p.pid, lambda: find(pyatspi, p.pid, pyatspi.ROLE_FRAME, CAPTION))

    try:
        first = launch()
        frame_of(first)

        # A second copy shows the message and ends once it is answered; the first stays.
        second = launch()
        wait_for("the message of the second copy", lambda: MESSAGE in texts_of(pyatspi, second.pid))
        if find(pyatspi, second.pid, pyatspi.ROLE_FRAME, CAPTION):
            fail("the second copy opened a main window")
        press(wait_for("the OK button", lambda: find(pyatspi, second.pid, pyatspi.ROLE_PUSH_BUTTON, "OK")))
        wait_for("the second copy to end", lambda: second.poll() is not None)
        if second.returncode != 0:
            fail("the second copy ended with %d" % second.returncode)
        if first.poll() is not None:
            fail("the first copy ended")
        frame_of(first)

        # After a normal exit (File, Exit) a new copy starts without a message.
        press(wait_for("the Exit item", lambda: find(pyatspi, first.pid, pyatspi.ROLE_MENU_ITEM, "Exit")))
        wait_for("the first copy to exit", lambda: first.poll() is not None)
        if first.returncode != 0:
            fail("the first copy ended with %d after Exit" % first.returncode)
        third = launch()
        frame_of(third)
        if MESSAGE in texts_of(pyatspi, third.pid):
            fail("the copy started after an exit was refused")

        # A killed copy leaves no lock behind.
        third.send_signal(signal.SIGKILL)
        third.wait()
        fourth = launch()
        frame_of(fourth)
        if MESSAGE in texts_of(pyatspi, fourth.pid):
            fail("the copy started after a kill was refused")
        print("PASS", flush=True)
        return 0
    finally:
        for p in procs:
            if p.poll() is None:
                p.kill()
                p.wait()
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__)
        sys.exit(2)
    if not shutil.which("Xvfb"):
        print("SKIP: Xvfb is not installed (Debian package xvfb)")
        sys.exit(SKIP)
    if os.environ.get(INNER) != "1":
        # A session bus of our own, on which the accessibility bus starts.
        env = dict(os.environ)
        env[INNER] = "1"
        os.execvpe("dbus-run-session", ["dbus-run-session", "--", sys.executable, os.path.abspath(__file__),
                                        os.path.abspath(sys.argv[1])], env)
    sys.exit(main(sys.argv[1]))
