#!/usr/bin/python3
"""The dialogs protect and inform, through the real windows in Japanese: a split into a folder
that holds an older set asks whether to replace it, and No keeps the older file; after Yes, a
slowed run shows speed and time left under the bar; a run that ends while another window is
active sends a desktop notification to a notification service on the session bus; a copy started
with FILE.DQK while one runs hands the file over, and a copy started with it alone opens the
merge dialog with it chosen; there, a set with a chip gone and a recovery chip beside it merges
identical to the source, and the finishing message says which chip was rebuilt.

The run is slowed by strace delaying each copy_file_range of the program (one per block) by
0.2 s. Runs the built program under Xvfb and openbox, driven through the accessibility tree.
Usage:
  test_inform_windows.py PATH_TO_TARVEX
Exit code 77 (skipped) when Xvfb, openbox, wmctrl or strace is not installed.
"""
import json
import os
import shutil
import subprocess
import sys
import time

from atspi_session import (MERGE_BROWSE, SKIP, Session, browse_buttons, dialog, fail, fill_split, find, lang_texts,
                           pick, press, script_main, shown, text_of, texts_of, under, under_app, wait_for, wmctrl,
                           x_window)

CHIP = 1 << 20
SOURCE_SIZE = 5 * CHIP  # five chips of 16 blocks: 80 slowed copies, over ten seconds

# A notification service on the session bus that writes each notification as a line of JSON.
SERVICE = r'''
import json, sys
from gi.repository import Gio, GLib
XML = """<node><interface name="org.freedesktop.Notifications">
<method name="Notify"><arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
<arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
<arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/></method>
<method name="GetCapabilities"><arg type="as" direction="out"/></method>
</interface></node>"""
out = open(sys.argv[1], "a")
def call(conn, sender, path, iface, method, params, inv):
    if method == "Notify":
        a = params.unpack()
        out.write(json.dumps({"app": a[0], "icon": a[2], "summary": a[3], "body": a[4]}) + "\n")
        out.flush()
        inv.return_value(GLib.Variant("(u)", (1,)))
    else:
        inv.return_value(GLib.Variant("(as)", (["body"],)))
def acquired(conn, name):
    conn.register_object("/org/freedesktop/Notifications", Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0], call)
def owned(conn, name):
    print("ready", flush=True)
Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.Notifications", Gio.BusNameOwnerFlags.NONE, acquired, owned, None)
GLib.MainLoop().run()
'''


def child_pid(pid):
    """The program under strace: the traced child of the strace process."""
    def find_child():
        try:
            with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
                kids = f.read().split()
        except OSError:
            return None
        return int(kids[0]) if kids else None
    return wait_for("the traced program", find_child)


def button(pyatspi, node, name):
    return next((b for b in under(node, pyatspi.ROLE_PUSH_BUTTON) if b.name == name), None)


def question_box(pyatspi, pid, text):
    """The box that says text, once it is there."""
    def find_box():
        for box in under_app(pyatspi, pid, pyatspi.ROLE_ALERT) + under_app(pyatspi, pid, pyatspi.ROLE_DIALOG):
            labels = under(box, pyatspi.ROLE_LABEL)
            if text in [n.name for n in labels] + [text_of(n) for n in labels]:
                return box
        return None
    return wait_for("the box " + repr(text), find_box)


def main(program):
    import pyatspi

    if not shutil.which("strace"):
        print("SKIP: strace is not installed")
        return SKIP
    with Session("tarvex-inform-", window_manager=True) as session:
        work = session.work
        source = os.path.join(work, "film.bin")
        with open(source, "wb") as f:
            f.write(os.urandom(SOURCE_SIZE))
        chips = os.path.join(work, "chips")
        os.mkdir(chips)
        older = os.path.join(chips, "film.bin.DQK")
        with open(older, "wb") as f:
            f.write(b"\x09\x00\x00\x00")
        config = os.path.join(work, "config", "Tarvex")
        os.makedirs(config)
        with open(os.path.join(config, "Tarvex.conf"), "w") as f:
            f.write("[Settings]\nLanguage=JAP\n")
        jap = lang_texts(program, "JAP")
        msg = jap["Message Box"]

        notes = os.path.join(work, "notifications.jsonl")
        service = subprocess.Popen(["/usr/bin/python3", "-c", SERVICE, notes], stdout=subprocess.PIPE, text=True)
        session.procs.append(service)
        if service.stdout.readline().strip() != "ready":
            fail("the notification service did not start")

        env = session.env(HOME=work)
        tracer = subprocess.Popen(["strace", "-f", "-qq", "-o", "/dev/null", "--seccomp-bpf", "-e", "trace=copy_file_range",
                                   "-e", "inject=copy_file_range:delay_exit=200000", program], env=env)
        session.procs.append(tracer)
        pid = child_pid(tracer.pid)
        wait_for("the main window", lambda: find(pyatspi, pid, pyatspi.ROLE_FRAME, jap["Application"]["Title"]))

        # The question, in Japanese, and No.
        press(wait_for("the split item", lambda: find(pyatspi, pid, pyatspi.ROLE_MENU_ITEM, shown(jap["File Menu"]["1001"]))))
        title = jap["Doc Comminute Dialog"]["Dialog Title"]
        split = dialog(pyatspi, pid, title)
        fields = fill_split(pyatspi, pid, split, source, chips)
        start = button(pyatspi, split, shown(jap["Doc Comminute Dialog"]["Comminute"]))
        question = msg["61242"].replace("%s", older)
        press(start)
        box = question_box(pyatspi, pid, question)
        no = next((b for b in under(box, pyatspi.ROLE_PUSH_BUTTON) if b.name.startswith("いいえ")), None)
        if no is None:
            fail("the question has no No button: %r" % [b.name for b in under(box, pyatspi.ROLE_PUSH_BUTTON)])
        press(no)
        wait_for("the question to go", lambda: question not in texts_of(pyatspi, pid))
        with open(older, "rb") as f:
            if f.read() != b"\x09\x00\x00\x00":
                fail("No replaced the older header chip")
        if sorted(os.listdir(chips)) != ["film.bin.DQK"]:
            fail("No left files behind: %r" % sorted(os.listdir(chips)))
        wait_for("the start button ready again", lambda: start.getState().contains(pyatspi.STATE_ENABLED))
        if text_of(fields[2]) != "":
            fail("the chip count was shown after No")

        # Yes: a slow run with speed and time left under the bar.
        press(start)
        box = question_box(pyatspi, pid, question)
        press(next(b for b in under(box, pyatspi.ROLE_PUSH_BUTTON) if b.name.startswith("はい")))
        speed_word, left_word = msg["61281"].replace("%s", ""), msg["61282"].replace("%s", "").strip()

        def progress_line():
            for label in under(split, pyatspi.ROLE_LABEL):
                t = text_of(label)
                if speed_word in t and left_word in t:
                    return t
            return None
        line = wait_for("speed and time left under the bar", progress_line)
        print("progress line:", line, flush=True)
        if "チップ" not in line:
            fail("the line names no chip: " + line)

        # Another window takes the user's attention until the run has ended.
        other = subprocess.Popen(["xmessage", "-title", "elsewhere", "elsewhere"], env=env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        session.procs.append(other)
        wmctrl(session.display, "-i", "-a", str(x_window(session.display, "elsewhere")))
        finished = msg["61206"]
        wait_for("the finishing message", lambda: finished in texts_of(pyatspi, pid))

        def notified():
            if not os.path.exists(notes):
                return None
            with open(notes) as f:
                lines = [json.loads(x) for x in f if x.strip()]
            return next((n for n in lines if n["body"] == finished), None)
        note = wait_for("the notification", notified)
        if note["summary"] != title or note["icon"] != "org.tarvex.Tarvex":
            fail("notification %r" % note)
        box = question_box(pyatspi, pid, finished)
        press(next(b for b in under(box, pyatspi.ROLE_PUSH_BUTTON) if b.name))
        header = os.path.join(chips, "film.bin.DQK")
        with open(header, "rb") as f:
            if f.read() != b"\x05\x00\x00\x00":
                fail("the new header chip does not count five chips")

        # A later copy with the header chip hands it over: the merge dialog opens with it chosen.
        merge_title = jap["Doc Merge Dialog"]["Dialog Title"]
        later = subprocess.Popen([program, header], env=env)
        session.procs.append(later)
        if later.wait(timeout=60) != 0:
            fail("the copy that handed its file over ended with %d" % later.returncode)
        merge = dialog(pyatspi, pid, merge_title)
        mfields = under(merge, pyatspi.ROLE_TEXT)
        wait_for("the header chip chosen", lambda: text_of(mfields[0]) == header and text_of(mfields[1]) == "5")
        if texts_of(pyatspi, later.pid):
            fail("the later copy showed a window")
        press(button(pyatspi, merge, shown(jap["Doc Merge Dialog"]["Close"])))
        wait_for("the merge dialog to close", lambda: find(pyatspi, pid, pyatspi.ROLE_DIALOG, merge_title) is None)
        press(wait_for("the exit item", lambda: find(pyatspi, pid, pyatspi.ROLE_MENU_ITEM, shown(jap["File Menu"]["1003"]))))
        wait_for("the program to end", lambda: tracer.poll() is not None)

        # Started with the header chip alone: the merge dialog, with it chosen.
        alone = subprocess.Popen([program, header], env=env)
        session.procs.append(alone)
        merge = dialog(pyatspi, alone.pid, merge_title)
        mfields = under(merge, pyatspi.ROLE_TEXT)
        wait_for("the header chip chosen at start", lambda: text_of(mfields[0]) == header and text_of(mfields[1]) == "5")

        # A set with its list and one flipped byte in chip 2, onto an older file of that name: Yes to
        # the question, then the join is refused naming the chip, and the older file keeps its bytes.
        cli = os.path.join(os.path.dirname(os.path.realpath(program)), "tarvex-cli")
        listed = os.path.join(work, "listed")
        target = os.path.join(work, "target")
        os.mkdir(listed)
        os.mkdir(target)
        subprocess.run([cli, "split", source, "--size", "1", "--to", listed, "--checksum"], check=True,
                       stdout=subprocess.DEVNULL)
        flipped_chip = os.path.join(listed, "film.bin.D02")
        with open(flipped_chip, "r+b") as f:
            f.seek(1000)
            byte = f.read(1)
            f.seek(1000)
            f.write(bytes([byte[0] ^ 0x5A]))
        old_target = os.path.join(target, "film.bin")
        with open(old_target, "wb") as f:
            f.write(b"older bytes")
        dots = browse_buttons(pyatspi, merge, MERGE_BROWSE)
        pick(pyatspi, alone.pid, dots[0], os.path.join(listed, "film.bin.DQK"))
        wait_for("the listed set chosen", lambda: text_of(mfields[0]) == os.path.join(listed, "film.bin.DQK"))
        pick(pyatspi, alone.pid, dots[1], target)
        wait_for("the target folder in its field", lambda: text_of(mfields[2]) == target)
        mstart = button(pyatspi, merge, shown(jap["Doc Merge Dialog"]["Merge"]))
        press(mstart)
        replace = msg["61242"].replace("%s", old_target)
        box = question_box(pyatspi, alone.pid, replace)
        yes = next((b for b in under(box, pyatspi.ROLE_PUSH_BUTTON) if b.name.startswith("はい")), None)
        if yes is None:
            fail("the question has no Yes button: %r" % [b.name for b in under(box, pyatspi.ROLE_PUSH_BUTTON)])
        press(yes)
        mismatch = msg["61243"].split("\\n")[0]

        def refusal_text():
            return next((t for t in texts_of(pyatspi, alone.pid) if t and mismatch in t and flipped_chip in t), None)
        refused = wait_for("the refusal naming the flipped chip", refusal_text)
        print("refusal:", refused.replace("\n", " | "), flush=True)
        box = question_box(pyatspi, alone.pid, refused)
        press(next(b for b in under(box, pyatspi.ROLE_PUSH_BUTTON) if b.name))
        wait_for("the merge button ready again", lambda: mstart.getState().contains(pyatspi.STATE_ENABLED))
        with open(old_target, "rb") as f:
            if f.read() != b"older bytes":
                fail("the refused join changed the older file")

        # A set with one recovery chip and chip 3 gone: the merge rebuilds it, joins, and says so.
        mended = os.path.join(work, "mended")
        joined = os.path.join(work, "joined")
        os.mkdir(mended)
        os.mkdir(joined)
        subprocess.run([cli, "split", source, "--size", "1", "--to", mended, "--recovery", "1"], check=True,
                       stdout=subprocess.DEVNULL)
        gone_chip = os.path.join(mended, "film.bin.D03")
        os.remove(gone_chip)
        dots = browse_buttons(pyatspi, merge, MERGE_BROWSE)
        pick(pyatspi, alone.pid, dots[0], os.path.join(mended, "film.bin.DQK"))
        wait_for("the recovered set chosen", lambda: text_of(mfields[0]) == os.path.join(mended, "film.bin.DQK"))
        pick(pyatspi, alone.pid, dots[1], joined)
        wait_for("the folder in its field", lambda: text_of(mfields[2]) == joined)
        press(button(pyatspi, merge, shown(jap["Doc Merge Dialog"]["Merge"])))
        rebuilt = msg["61320"].split("\\n")[0]

        def finishing_text():
            return next((t for t in texts_of(pyatspi, alone.pid)
                         if t and t.startswith(msg["61210"]) and rebuilt in t and gone_chip in t), None)
        said = wait_for("the finishing message naming the rebuilt chip", finishing_text)
        print("finishing message:", said.replace("\n", " | "), flush=True)
        box = question_box(pyatspi, alone.pid, said)
        press(next(b for b in under(box, pyatspi.ROLE_PUSH_BUTTON) if b.name))
        wait_for("the merge dialog to close", lambda: find(pyatspi, alone.pid, pyatspi.ROLE_DIALOG, merge_title) is None)
        with open(source, "rb") as a, open(os.path.join(joined, "film.bin"), "rb") as b:
            if a.read() != b.read():
                fail("the file merged with a rebuilt chip differs from the source")
        with open(os.path.join(chips, "film.bin.D03"), "rb") as a, open(gone_chip, "rb") as b:
            if a.read() != b.read():
                fail("the rebuilt chip differs from the one split beside it")
        print("PASS", flush=True)
        return 0


if __name__ == "__main__":
    script_main(__file__, __doc__, main)
