#!/usr/bin/python3
"""A split and a merge through the real windows, as a person does them: the File menu, the
pickers (typing a path into their name box), the chip size, the start button and the finishing
message. The split runs in English, the merge (and its finishing message) after a switch to Japanese. The chips must equal
the pieces of coreutils split, and the merged file the source.

Runs the built program under Xvfb and drives it through the accessibility tree. Usage:
  test_split_merge_windows.py PATH_TO_TARVEX
Exit code 77 (skipped) only when Xvfb is not installed.
"""
import os
import struct
import subprocess

from atspi_session import (MERGE_BROWSE, Session, answer_box, browse_buttons, dialog, fail, fill_split, find, gone, lang_texts, pick, press,
                           script_main, shown, text_of, under, wait_for, wait_for_exit)

CAPTION = "Tarvex for File"
CHIP = 1 << 20
SOURCE_SIZE = 2 * CHIP + CHIP // 2 + 123  # three chips, the last a short one


def main(program):
    import pyatspi

    with Session("tarvex-windows-") as session:
        work = session.work
        source = os.path.join(work, "film.bin")
        with open(source, "wb") as f:
            f.write(os.urandom(SOURCE_SIZE))
        chips, pieces, merged = (os.path.join(work, d) for d in ("chips", "pieces", "merged"))
        for d in (chips, pieces, merged):
            os.mkdir(d)

        eng, jap = lang_texts(program, "ENG"), lang_texts(program, "JAP")
        proc = session.launch(program, session.env(HOME=work))
        pid = proc.pid
        wait_for("the main window", lambda: find(pyatspi, pid, pyatspi.ROLE_FRAME, eng["Application"]["Title"]))

        # Split in English.
        press(wait_for("the split item", lambda: find(pyatspi, pid, pyatspi.ROLE_MENU_ITEM,
                                                      shown(eng["File Menu"]["1001"]))))
        split = dialog(pyatspi, pid, eng["Doc Comminute Dialog"]["Dialog Title"])
        fill_split(pyatspi, pid, split, source, chips)
        press(next(b for b in under(split, pyatspi.ROLE_PUSH_BUTTON)
                   if b.name == shown(eng["Doc Comminute Dialog"]["Comminute"])))
        answer_box(pyatspi, pid, "The File Comminuting is Finished!")
        wait_for("the split dialog to close", lambda: gone(pyatspi, pid, pyatspi.ROLE_DIALOG,
                                                           eng["Doc Comminute Dialog"]["Dialog Title"]))

        subprocess.run(["split", "-b", "1M", "--numeric-suffixes=1", "-a", "2", source,
                        os.path.join(pieces, "film.bin.D")], check=True)
        expected = sorted(os.listdir(pieces))
        got = sorted(n for n in os.listdir(chips) if n not in ("film.bin.DQK", "film.bin.sha256"))
        if got != expected:
            fail("chips %s, coreutils pieces %s" % (got, expected))
        # The list a split writes by default checks its chips with sha256sum.
        with open(os.path.join(chips, "film.bin.sha256"), "rb") as f:
            lines = [line for line in f.read().splitlines(True) if b".D" in line]
        if len(lines) != 3 or subprocess.run(["sha256sum", "-c", "--strict", "--quiet", "-"], cwd=chips,
                                             input=b"".join(lines)).returncode != 0:
            fail("sha256sum does not accept the chips' lines of the list")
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
        dots = browse_buttons(pyatspi, merge, MERGE_BROWSE)
        fields = under(merge, pyatspi.ROLE_TEXT)  # header chip, chip total, folder, file name
        if len(dots) != 2 or len(fields) != 4:
            fail("the merge dialog has %d pickers and %d fields" % (len(dots), len(fields)))
        pick(pyatspi, pid, dots[0], os.path.join(chips, "film.bin.DQK"))
        wait_for("the chip total and the name", lambda: text_of(fields[1]) == "3" and text_of(fields[3]) == "film.bin")
        pick(pyatspi, pid, dots[1], merged)
        wait_for("the folder in its field", lambda: text_of(fields[2]) == merged)
        press(next(b for b in under(merge, pyatspi.ROLE_PUSH_BUTTON)
                   if b.name == shown(jap["Doc Merge Dialog"]["Merge"])))
        answer_box(pyatspi, pid, jap["Message Box"]["61210"])
        wait_for("the merge dialog to close", lambda: gone(pyatspi, pid, pyatspi.ROLE_DIALOG,
                                                           jap["Doc Merge Dialog"]["Dialog Title"]))
        with open(source, "rb") as a, open(os.path.join(merged, "film.bin"), "rb") as b:
            if a.read() != b.read():
                fail("the merged file differs from the source")

        press(wait_for("the exit item", lambda: find(pyatspi, pid, pyatspi.ROLE_MENU_ITEM, shown(jap["File Menu"]["1003"]))))
        wait_for_exit(proc, "the program to end")
        print("PASS", flush=True)
        return 0


if __name__ == "__main__":
    script_main(__file__, __doc__, main)
