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
import tempfile

from atspi_session import fail, find, press, script_main, start_xvfb, texts_of, wait_for

MESSAGE = "An instance of Tarvex for File has been running!"
CAPTION = "Tarvex for File"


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
    script_main(__file__, __doc__, main)
