"""Shared pieces of the real-window tests: an X server of their own, the program's windows
through the accessibility tree (AT-SPI), and waiting without measuring."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
WAIT = 60  # seconds; only a bound for things that must happen, never a measure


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


def script_main(script, doc, main):
    """The command line of a real-window test: its one argument is the program to test. The test
    runs on a D-Bus session of its own, where the accessibility bus starts; 77 means skipped."""
    if len(sys.argv) != 2:
        print(doc)
        sys.exit(2)
    if not shutil.which("Xvfb"):
        print("SKIP: Xvfb is not installed (Debian package xvfb)")
        sys.exit(SKIP)
    inner_flag = "TARVEX_ATSPI_SESSION_" + os.path.basename(script).split(".")[0].upper()
    if os.environ.get(inner_flag) != "1":
        env = dict(os.environ)
        env[inner_flag] = "1"
        # The accessibility bus puts its socket in the runtime folder: one folder per session.
        runtime = tempfile.mkdtemp(prefix="tarvex-atspi-")
        env["XDG_RUNTIME_DIR"] = runtime
        try:
            rc = subprocess.call(["dbus-run-session", "--", sys.executable, os.path.abspath(script),
                                  os.path.abspath(sys.argv[1])], env=env)
        finally:
            shutil.rmtree(runtime, ignore_errors=True)
        sys.exit(rc)
    sys.exit(main(sys.argv[1]))


def x_env(display):
    return dict(os.environ, DISPLAY=display)


def start_openbox(display):
    """A real window manager on the test's display, so that close requests and activation go
    through it as on a desktop. Returns the process once it manages the screen."""
    if not shutil.which("openbox") or not shutil.which("wmctrl"):
        print("SKIP: openbox and wmctrl are not installed (Debian packages openbox, wmctrl)")
        sys.exit(SKIP)
    wm = subprocess.Popen(["openbox", "--sm-disable"], env=x_env(display),
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_for("the window manager", lambda: subprocess.run(["wmctrl", "-m"], env=x_env(display),
                                                          capture_output=True).returncode == 0)
    return wm


def x_windows(display):
    """(id, title) of every window the window manager manages."""
    out = subprocess.run(["wmctrl", "-l"], env=x_env(display), capture_output=True, text=True).stdout
    found = []
    for line in out.splitlines():
        parts = line.split(None, 3)
        if len(parts) >= 3:
            found.append((int(parts[0], 16), parts[3] if len(parts) == 4 else ""))
    return found


def x_window(display, title):
    """The id of the managed window with exactly this title, waiting for it."""
    return wait_for("the window " + repr(title),
                    lambda: next((w for w, t in x_windows(display) if t == title), None))


def wmctrl(display, *args):
    subprocess.run(["wmctrl"] + list(args), env=x_env(display), check=True)


def active_x_window(display):
    out = subprocess.run(["xdotool", "getactivewindow"], env=x_env(display), capture_output=True, text=True)
    return int(out.stdout.strip()) if out.returncode == 0 and out.stdout.strip() else None
