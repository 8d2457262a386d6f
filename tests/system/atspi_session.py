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


def under_app(pyatspi, pid, role):
    return under(application_of(pyatspi, pid), role)


def text_of(node):
    try:
        t = node.queryText()
    except NotImplementedError:  # a label that shows a picture
        return node.name
    return t.getText(0, t.characterCount)


def shown(text):
    """How a menu or button text with a mnemonic reads in the accessibility tree."""
    return text.replace("&", "")


def gone(pyatspi, pid, role, name):
    return find(pyatspi, pid, role, name) is None


def dialog(pyatspi, pid, name):
    return wait_for("the dialog " + repr(name), lambda: find(pyatspi, pid, pyatspi.ROLE_DIALOG, name))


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


def press(node):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i).lower() in ("press", "click", "activate", "toggle"):
            action.doAction(i)
            return
    action.doAction(0)


# The pickers' name box and accept button in English and, with the platform's translation, in
# Japanese ("File &name:", "&Open", "&Choose" without their mnemonic marks).
NAME_BOXES = ("File name:", "Directory:", "ファイル名(N):", "ディレクトリ:")
ACCEPT_BUTTONS = ("Open", "Choose", "開く(O)", "選択(C)")


def pick(pyatspi, pid, button, path, until_closed=False):
    """Opens a picker with its button, types path into its name box and accepts it; with
    until_closed, also waits for the picker to leave the tree."""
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
    if until_closed:
        wait_for("the picker to close", lambda: picker not in under_app(pyatspi, pid, pyatspi.ROLE_DIALOG))


# What a screen reader hears of the dialogs' "..." buttons: source first, then the folder.
SPLIT_BROWSE = ("Browse for the file to split", "Choose the destination folder")
MERGE_BROWSE = ("Browse for the header chip (.DQK)", "Choose the destination folder")


def browse_buttons(pyatspi, node, names):
    """The dialog's picker buttons, found by their accessible names, in the order of names."""
    buttons = under(node, pyatspi.ROLE_PUSH_BUTTON)
    return [b for name in names for b in buttons if b.name == name]


def fill_split(pyatspi, pid, split, source, folder, until_closed=False):
    """Chooses the source and the folder in the split dialog through its pickers and sets 1 MiB
    chips; returns the dialog's fields (source, chip size, chip count, folder)."""
    dots = browse_buttons(pyatspi, split, SPLIT_BROWSE)
    fields = under(split, pyatspi.ROLE_TEXT)
    if len(dots) != 2 or len(fields) != 4:
        fail("the split dialog has %d pickers and %d fields" % (len(dots), len(fields)))
    pick(pyatspi, pid, dots[0], source, until_closed)
    wait_for("the source path in its field", lambda: text_of(fields[0]) == source)
    pick(pyatspi, pid, dots[1], folder, until_closed)
    wait_for("the folder in its field", lambda: text_of(fields[3]) == folder)
    fields[1].queryEditableText().setTextContents("1")
    return fields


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


def wait_for_exit(proc, what, who="the program"):
    """Waits for a copy of the program to end and fails unless it ended well."""
    wait_for(what, lambda: proc.poll() is not None)
    if proc.returncode != 0:
        fail("%s ended with %d" % (who, proc.returncode))


def stop(proc):
    """Ends a copy of the program that is still running."""
    if proc.poll() is None:
        proc.kill()
        proc.wait()


class Session:
    """A scratch folder with a runtime folder in it, an X server of its own (with openbox when
    asked) and the copies of the program started on it. Leaving the with-block ends them all and
    removes the folder, whatever the test's outcome."""

    def __init__(self, prefix="tarvex-", window_manager=False, work=None):
        if work is None:
            self.work = tempfile.mkdtemp(prefix=prefix)
        else:  # a fixed place, for paths that read well in pictures
            self.work = work
            shutil.rmtree(work, ignore_errors=True)
            os.mkdir(work, 0o700)
        self.runtime = os.path.join(self.work, "runtime")
        os.mkdir(self.runtime, 0o700)
        self.procs = []
        self.wm = self.xvfb = None
        try:
            self.xvfb, self.display = start_xvfb()
            if window_manager:
                self.wm = start_openbox(self.display)
        except BaseException:  # a skip on a missing window manager still ends the X server
            self.close()
            raise

    def env(self, **overrides):
        """The program's environment: the X server, accessibility on, English and folders of the
        session's own; overrides replace or add variables."""
        # Qt's generic theme offers no native pickers, so the tests drive Qt's own on any desktop.
        env = dict(x_env(self.display), QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   QT_QPA_PLATFORMTHEME="generic",
                   XDG_RUNTIME_DIR=self.runtime, XDG_CONFIG_HOME=os.path.join(self.work, "config"),
                   LANG="en_US.UTF-8")
        env.update(overrides)
        env.pop("LC_ALL", None)
        env.pop("LC_MESSAGES", None)
        return env

    def launch(self, program, env=None):
        proc = subprocess.Popen([program], env=env if env is not None else self.env(),
                                stdout=subprocess.DEVNULL, stderr=None)
        self.procs.append(proc)
        return proc

    def close(self):
        for proc in self.procs:
            stop(proc)
        for server in (self.wm, self.xvfb):
            if server is not None:
                server.terminate()
                server.wait()
        shutil.rmtree(self.work, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False
