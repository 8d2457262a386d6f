#!/usr/bin/python3
"""What a screen reader finds in the real windows: each field of the two dialogs is named by the
label before it, each "..." button by what it chooses, the chip size says its unit, the bars have
names and read as percentages, the group boxes label the controls inside them, the focus is back
on a picker's button once the picker closes, and the About box's mail link is a link whose action
opens it, reached with Tab and opened with Enter as a click opens it.

Runs the built program under Xvfb with openbox and reads its windows through the accessibility
tree (AT-SPI); the keyboard is xdotool's. A stand-in xdg-open on PATH records what the program
asked to open. Usage:
  test_accessible_windows.py PATH_TO_TARVEX
Exit code 77 (skipped) only when Xvfb, openbox or wmctrl is not installed.
"""
import os
import subprocess

from atspi_session import (MERGE_BROWSE, SPLIT_BROWSE, Session, answer_box, browse_buttons, dialog, fail, fill_split, find, lang_texts, press, script_main,
                           shown, under, wait_for, x_env, x_window)

CHIP = 1 << 20


def names(fields):
    return [f.name.strip() for f in fields]


def check_group(pyatspi, dialog_node, title, members):
    """The group box titled title is a label for each of the named controls."""
    group = next((g for g in under(dialog_node, pyatspi.ROLE_PANEL) if g.name == title), None)
    if group is None:
        fail("no group box %r" % title)
    labelled = set()
    for relation in group.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABEL_FOR:
            labelled |= {relation.getTarget(i).name for i in range(relation.getNTargets())}
    missing = [m for m in members if m not in labelled]
    if missing:
        fail("the group box %r labels %s, not %s" % (title, sorted(labelled), missing))


def main(program):
    import pyatspi

    with Session("tarvex-a11y-", window_manager=True) as session:
        work, display = session.work, session.display
        source = os.path.join(work, "film.bin")
        with open(source, "wb") as f:
            f.write(os.urandom(3 * CHIP))
        chips = os.path.join(work, "chips")
        os.mkdir(chips)
        tools = os.path.join(work, "bin")
        os.mkdir(tools)
        opened = os.path.join(work, "opened.txt")
        with open(os.path.join(tools, "xdg-open"), "w") as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$*" >> "%s"\n' % opened)
        os.chmod(os.path.join(tools, "xdg-open"), 0o755)

        eng = lang_texts(program, "ENG")
        split_texts, merge_texts = eng["Doc Comminute Dialog"], eng["Doc Merge Dialog"]
        env = session.env(HOME=work, PATH=tools + os.pathsep + os.environ.get("PATH", ""))
        for name in ("XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                     "BROWSER"):
            env.pop(name, None)
        proc = session.launch(program, env)
        pid = proc.pid
        wait_for("the main window", lambda: find(pyatspi, pid, pyatspi.ROLE_FRAME, eng["Application"]["Title"]))

        # The CAP pane is dimmed while Caps Lock is off, and lit while it is on.
        cap = wait_for("the CAP pane", lambda: find(pyatspi, pid, pyatspi.ROLE_LABEL, "CAP"))

        def cap_lit():
            return cap.getState().contains(pyatspi.STATE_ENABLED)
        if cap_lit():
            fail("the CAP pane is lit with Caps Lock off")
        subprocess.run(["xdotool", "key", "Caps_Lock"], env=x_env(display), check=True)
        wait_for("the CAP pane to light up", cap_lit)
        subprocess.run(["xdotool", "key", "Caps_Lock"], env=x_env(display), check=True)
        wait_for("the CAP pane to be dimmed again", lambda: not cap_lit())

        # The split dialog: each field by its label, in template order.
        press(wait_for("the split item", lambda: find(pyatspi, pid, pyatspi.ROLE_MENU_ITEM,
                                                      shown(eng["File Menu"]["1001"]))))
        split = dialog(pyatspi, pid, split_texts["Dialog Title"])
        fields = under(split, pyatspi.ROLE_TEXT)
        expected = [split_texts[k] for k in ("Source File Prompt", "File Size Prompt", "Chip File Totals Prompt",
                                             "Destination Path Prompt")]
        if names(fields) != expected:
            fail("the split dialog's fields are named %s, not %s" % (names(fields), expected))
        bars = under(split, pyatspi.ROLE_PROGRESS_BAR)
        if len(bars) != 1:
            fail("the split dialog has %d progress bars" % len(bars))
        if bars[0].name != "Progress of the split":
            fail("the split dialog's bar is named %r" % bars[0].name)
        if "MiB" not in fields[1].description:
            fail("the chip size says no unit: %r" % fields[1].description)
        browse = browse_buttons(pyatspi, split, SPLIT_BROWSE)
        if len(browse) != 2 or [b.description for b in browse] != list(SPLIT_BROWSE):
            fail("the split dialog's browse buttons are %s" % [(b.name, b.description) for b in
                                                               under(split, pyatspi.ROLE_PUSH_BUTTON)])
        check_group(pyatspi, split, split_texts["Group Title Source"], [fields[0].name, SPLIT_BROWSE[0]])
        check_group(pyatspi, split, split_texts["Group Title Destination"],
                    [fields[1].name, fields[2].name, fields[3].name, SPLIT_BROWSE[1]])
        value = bars[0].queryValue()
        if (value.minimumValue, value.maximumValue, value.currentValue) != (0, 100, 0):
            fail("the idle bar reads %s of %s..%s" % (value.currentValue, value.minimumValue, value.maximumValue))

        # A whole split leaves the bar at 100 % while its finishing box is up.
        fill_split(pyatspi, pid, split, source, chips)
        # The folder picker is gone and its button has the focus again.
        wait_for("the focus back on the folder button", lambda: browse[1].getState().contains(pyatspi.STATE_FOCUSED))
        # The read-only path field shows its whole value as its tooltip, which is its description.
        if fields[0].description != source:
            fail("the source field's description is %r" % fields[0].description)
        press(next(b for b in under(split, pyatspi.ROLE_PUSH_BUTTON) if b.name == shown(split_texts["Comminute"])))
        finished = "The File Comminuting is Finished!"
        wait_for("the finishing box", lambda: find(pyatspi, pid, pyatspi.ROLE_LABEL, finished)
                 or find(pyatspi, pid, pyatspi.ROLE_STATIC, finished))
        if bars[0].queryValue().currentValue != 100:
            fail("the bar of a whole split reads %s" % bars[0].queryValue().currentValue)
        answer_box(pyatspi, pid, finished)

        # The merge dialog.
        press(wait_for("the merge item", lambda: find(pyatspi, pid, pyatspi.ROLE_MENU_ITEM,
                                                      shown(eng["File Menu"]["1002"]))))
        merge = dialog(pyatspi, pid, merge_texts["Dialog Title"])
        expected = [merge_texts[k] for k in ("Source File Prompt", "Chip File Totals Prompt", "Destination Path Prompt",
                                             "Destination Name")]
        if names(under(merge, pyatspi.ROLE_TEXT)) != expected:
            fail("the merge dialog's fields are named %s, not %s" % (names(under(merge, pyatspi.ROLE_TEXT)), expected))
        if len(browse_buttons(pyatspi, merge, MERGE_BROWSE)) != 2:
            fail("the merge dialog's browse buttons are %s" % [b.name for b in under(merge, pyatspi.ROLE_PUSH_BUTTON)])
        if [b.name for b in under(merge, pyatspi.ROLE_PROGRESS_BAR)] != ["Progress of the merge"]:
            fail("the merge dialog's bars are %s" % [b.name for b in under(merge, pyatspi.ROLE_PROGRESS_BAR)])
        press(next(b for b in under(merge, pyatspi.ROLE_PUSH_BUTTON) if b.name == shown(merge_texts["Close"])))
        wait_for("the merge dialog to close", lambda: find(pyatspi, pid, pyatspi.ROLE_DIALOG,
                                                           merge_texts["Dialog Title"]) is None)

        # The About box: Tab from OK reaches the link, Enter opens it.
        press(wait_for("the About item", lambda: find(pyatspi, pid, pyatspi.ROLE_MENU_ITEM,
                                                      shown(eng["Help Menu"]["1001"]))))
        about_title = "About Tarvex for File"
        about = wait_for("the About box", lambda: find(pyatspi, pid, pyatspi.ROLE_DIALOG, about_title))
        link = next((n for n in under(about, pyatspi.ROLE_LINK) if n.name == "tarvex@example.org"), None)
        if link is None:
            fail("no mail link in the About box")
        # Its action opens it, as a click does.
        action = link.queryAction()
        if action.nActions != 1:
            fail("the mail link has %d actions" % action.nActions)
        action.doAction(0)
        if not link.getState().contains(pyatspi.STATE_FOCUSABLE):
            fail("the mail link cannot take the keyboard")
        wait_for("the About box to be active", lambda: about.getState().contains(pyatspi.STATE_ACTIVE))
        x_window(display, about_title)
        subprocess.run(["xdotool", "key", "Tab"], env=x_env(display), check=True)
        wait_for("the link to have the focus", lambda: link.getState().contains(pyatspi.STATE_FOCUSED))
        subprocess.run(["xdotool", "key", "Return"], env=x_env(display), check=True)

        def opened_mail():
            if not os.path.exists(opened):
                return False
            with open(opened) as f:
                return f.read().split() == ["mailto:tarvex@example.org"] * 2
        wait_for("the mail link to be opened", opened_mail)
        if find(pyatspi, pid, pyatspi.ROLE_DIALOG, about_title) is None:
            fail("Enter on the link closed the About box")
        print("PASS", flush=True)
        return 0


if __name__ == "__main__":
    script_main(__file__, __doc__, main)
