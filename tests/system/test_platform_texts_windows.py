#!/usr/bin/python3
"""The platform's own texts follow the interface language, switched at run time: in Japanese the
header-chip picker's labels and buttons are Japanese, in Simplified Chinese a box's button is,
and so is the program's own message, from the language file; back in English all is English
again. A box with a
long path wraps it, stays on the screen and is centred on the dialog it belongs to.

Runs the built program under Xvfb with openbox and drives it through the accessibility tree.
Usage:
  test_platform_texts_windows.py PATH_TO_TARVEX
Exit code 77 (skipped) only when Xvfb, openbox or wmctrl is not installed.
"""
import os

from atspi_session import (MERGE_BROWSE, Session, browse_buttons, dialog, fail, fill_split, find, lang_texts, press, script_main, shown, text_of,
                           under, under_app, wait_for)

SCREEN = (1024, 768)
# Qt's own texts as Debian's translations give them, mnemonic marks dropped as the tree shows them.
PICKER = {
    "ENG": {"title": "Open", "look_in": "Look in:", "name_box": "File name:", "accept": "Open", "cancel": "Cancel"},
    "JAP": {"title": "開く", "look_in": "アドレス:", "name_box": "ファイル名(N):", "accept": "開く(O)",
            "cancel": "キャンセル"},
}
BOX_OK = {"ENG": "OK", "CHS": "确定"}


def labels_of(pyatspi, node):
    return [text_of(n) for n in under(node, pyatspi.ROLE_LABEL)]


def extents(pyatspi, node):
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def main(program):
    import pyatspi

    with Session("tarvex-texts-", window_manager=True) as session:
        work = session.work
        deep = os.path.join(work, "a" * 40, "b" * 40)
        os.makedirs(deep)
        long_source = os.path.join(deep, "c" * 200 + ".bin")
        with open(long_source, "wb") as f:
            f.write(b"x" * 100)

        texts = {code: lang_texts(program, code) for code in ("ENG", "CHS", "JAP")}
        proc = session.launch(program, session.env(HOME=work))
        pid = proc.pid

        def menu_item(name):
            return wait_for("the menu item " + repr(name),
                            lambda: find(pyatspi, pid, pyatspi.ROLE_MENU_ITEM, shown(name)))

        def switch_to(code, current):
            press(menu_item(texts[current]["Lang Menu"][{"ENG": "1000", "CHS": "1001", "JAP": "1003"}[code]]))
            wait_for("the caption in " + code, lambda: find(pyatspi, pid, pyatspi.ROLE_FRAME,
                                                            texts[code]["Application"]["Title"]))

        def box_with(message):
            def look():
                for box in under_app(pyatspi, pid, pyatspi.ROLE_ALERT):
                    if message in labels_of(pyatspi, box) or \
                            any(n.name == message for n in under(box, pyatspi.ROLE_LABEL)):
                        return box
                return None
            return wait_for("the box " + repr(message), look)

        def check_picker(code):
            """Opens the merge dialog's header-chip picker and checks its texts, then cancels it."""
            t = texts[code]["Doc Merge Dialog"]
            press(menu_item(texts[code]["File Menu"]["1002"]))
            merge = dialog(pyatspi, pid, t["Dialog Title"])
            press(browse_buttons(pyatspi, merge, MERGE_BROWSE)[0])
            want = PICKER[code]
            picker = dialog(pyatspi, pid, want["title"])
            if want["look_in"] not in labels_of(pyatspi, picker):
                fail("the %s picker has no %r label: %s" % (code, want["look_in"], labels_of(pyatspi, picker)))
            if not any(n.name == want["name_box"] for n in under(picker, pyatspi.ROLE_TEXT)):
                fail("the %s picker has no name box %r" % (code, want["name_box"]))
            buttons = [b.name for b in under(picker, pyatspi.ROLE_PUSH_BUTTON)]
            if want["accept"] not in buttons or want["cancel"] not in buttons:
                fail("the %s picker's buttons are %s" % (code, buttons))
            press(next(b for b in under(picker, pyatspi.ROLE_PUSH_BUTTON) if b.name == want["cancel"]))
            wait_for("the picker to close", lambda: find(pyatspi, pid, pyatspi.ROLE_DIALOG, want["title"]) is None)
            return merge, t

        def check_box_button(code, merge, t):
            """Merge with nothing chosen: the program's message and the platform's button, both in the
            language of the interface."""
            press(next(b for b in under(merge, pyatspi.ROLE_PUSH_BUTTON) if b.name == shown(t["Merge"])))
            box = box_with(texts[code]["Message Box"]["61207"])
            buttons = [b.name for b in under(box, pyatspi.ROLE_PUSH_BUTTON)]
            if buttons != [BOX_OK[code]]:
                fail("the box's buttons in %s are %s" % (code, buttons))
            press(under(box, pyatspi.ROLE_PUSH_BUTTON)[0])
            press(next(b for b in under(merge, pyatspi.ROLE_PUSH_BUTTON) if b.name == shown(t["Close"])))
            wait_for("the merge dialog to close",
                     lambda: find(pyatspi, pid, pyatspi.ROLE_DIALOG, t["Dialog Title"]) is None)

        wait_for("the main window", lambda: find(pyatspi, pid, pyatspi.ROLE_FRAME, texts["ENG"]["Application"]["Title"]))

        merge, t = check_picker("ENG")
        check_box_button("ENG", merge, t)
        switch_to("JAP", "ENG")
        merge, t = check_picker("JAP")
        press(next(b for b in under(merge, pyatspi.ROLE_PUSH_BUTTON) if b.name == shown(t["Close"])))
        switch_to("CHS", "JAP")
        press(menu_item(texts["CHS"]["File Menu"]["1002"]))
        t = texts["CHS"]["Doc Merge Dialog"]
        check_box_button("CHS", dialog(pyatspi, pid, t["Dialog Title"]), t)
        switch_to("ENG", "CHS")
        merge, t = check_picker("ENG")
        check_box_button("ENG", merge, t)

        # A source with a long path that is gone by the time the split opens it.
        s = texts["ENG"]["Doc Comminute Dialog"]
        press(menu_item(texts["ENG"]["File Menu"]["1001"]))
        split = dialog(pyatspi, pid, s["Dialog Title"])
        fill_split(pyatspi, pid, split, long_source, work)
        os.remove(long_source)
        press(next(b for b in under(split, pyatspi.ROLE_PUSH_BUTTON) if b.name == shown(s["Comminute"])))
        message = long_source + " was not found."
        box = box_with(message)

        def placed():
            x, y, w, h = extents(pyatspi, box)
            return w > 0 and x >= 0 and y >= 0 and x + w <= SCREEN[0] and y + h <= SCREEN[1]
        wait_for("the box to lie wholly on the screen", placed)
        x, y, w, h = extents(pyatspi, box)
        if w > SCREEN[0] * 3 // 4:
            fail("the box is %d pixels wide" % w)
        dx, dy, dw, dh = extents(pyatspi, split)
        # Centred on the dialog, give or take the window manager's decorations.
        if abs((x + w / 2) - (dx + dw / 2)) > 40 or abs((y + h / 2) - (dy + dh / 2)) > 40:
            fail("the box at %s is not centred on the dialog at %s" % ((x, y, w, h), (dx, dy, dw, dh)))
        shown_text = "".join(labels_of(pyatspi, box)).replace("\u200b", "")
        if message not in shown_text:
            fail("the box does not show the whole message")
        press(under(box, pyatspi.ROLE_PUSH_BUTTON)[0])
        print("PASS", flush=True)
        return 0


if __name__ == "__main__":
    script_main(__file__, __doc__, main)
