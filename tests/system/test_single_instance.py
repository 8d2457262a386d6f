#!/usr/bin/python3
"""One running copy per user: a second copy of the real program says so and ends, the first
goes on; after the first has exited, or was killed with SIGKILL, a new copy starts normally.

Runs the built program under Xvfb and reads and drives its windows through the accessibility
tree (AT-SPI, on a D-Bus session of its own), as a person would. Usage:
  test_single_instance.py PATH_TO_TARVEX
Exit code 77 (skipped) only when Xvfb is not installed.
"""
import signal

from atspi_session import Session, fail, find, press, script_main, texts_of, wait_for, wait_for_exit

MESSAGE = "An instance of Tarvex for File has been running!"
CAPTION = "Tarvex for File"


def main(program):
    import pyatspi

    with Session("tarvex-single-") as session:
        env = session.env()

        def launch():
            return session.launch(program, env)

        def frame_of(p):
            return wait_for("the main window of process %d" % p.pid,
                            lambda: find(pyatspi, p.pid, pyatspi.ROLE_FRAME, CAPTION))

        first = launch()
        frame_of(first)

        # A second copy shows the message and ends once it is answered; the first stays.
        second = launch()
        wait_for("the message of the second copy", lambda: MESSAGE in texts_of(pyatspi, second.pid))
        if find(pyatspi, second.pid, pyatspi.ROLE_FRAME, CAPTION):
            fail("the second copy opened a main window")
        press(wait_for("the OK button", lambda: find(pyatspi, second.pid, pyatspi.ROLE_PUSH_BUTTON, "OK")))
        wait_for_exit(second, "the second copy to end", "the second copy")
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


if __name__ == "__main__":
    script_main(__file__, __doc__, main)
