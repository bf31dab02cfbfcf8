#!/usr/bin/python3
"""The web page in a real browser: Debian's chromium, headless, driven by
chromedriver through selenium, the page served by a static server on
127.0.0.1. One visit, in order: the start gesture, the start-up and the
menu, the canvas against `appgen --headless --png` after the same keys (the
menu, a form with answers, the help), each of the five forms saved with F10
and offered as a download of the same name and bytes, Alt-X and the
credits, "start again", and no error on the browser's console.

page_test.py --page DIR --appgen PATH
"""

import argparse
import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from browser import open_browser, serve
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

ARGS = None
# Each form on the menu, as the bar reaches it from the top, and the
# ending of its file name.
FORMS = [(0, "cod"), (1, "cou"), (2, "mem"), (4, "dis"), (5, "hq")]


def read(path):
    with open(path, "rb") as file:
        return file.read()


def headless(script):
    """The headless run of `script` from power-on: its final snapshot, its
    final.png and the files it saved."""
    work = tempfile.mkdtemp(prefix="appgen-web-")
    try:
        run = subprocess.run([ARGS.appgen, "--headless", "--png", "--keys", script, "--snap-dir", "out"],
                             cwd=work, capture_output=True, timeout=60)
        final = json.loads(read(os.path.join(work, "out", "final.json")))
        files = {name: read(os.path.join(work, name)) for name in os.listdir(work) if name != "out"}
        return {"final": final, "png": read(os.path.join(work, "out", "final.png")), "files": files,
                "code": run.returncode}
    finally:
        shutil.rmtree(work)


# Resolves when the canvas shows blink and cursor in their 'on' phase (as
# the pictures are), with the canvas's pixels against the PNG's.
COMPARE = """
const [png, done] = [arguments[0], arguments[arguments.length - 1]];
const picture = new Image();
picture.onload = () => {
    const check = () => {
        if (!(appgen.shown.text && appgen.shown.cursor)) { requestAnimationFrame(check); return; }
        const canvas = document.getElementById('canvas');
        const shown = canvas.getContext('2d').getImageData(0, 0, 720, 400).data;
        const scratch = document.createElement('canvas');
        scratch.width = 720; scratch.height = 400;
        const context = scratch.getContext('2d');
        context.drawImage(picture, 0, 0);
        const wanted = context.getImageData(0, 0, 720, 400).data;
        let differ = 0, first = null;
        for (let i = 0; i < wanted.length; i += 4) {
            if (shown[i] !== wanted[i] || shown[i + 1] !== wanted[i + 1] || shown[i + 2] !== wanted[i + 2]) {
                if (first === null) first = {x: (i / 4) % 720, y: Math.floor(i / 4 / 720)};
                ++differ;
            }
        }
        done({size: [picture.width, picture.height], differ, first});
    };
    check();
};
picture.onerror = () => done({error: 'the picture does not load'});
picture.src = 'data:image/png;base64,' + png;
"""

KEYS = """
const done = arguments[arguments.length - 1];
appgen.keys(arguments[0]).then(() => done(null), error => done(String(error)));
"""

# Resolves with the value of the expression arguments[0] once it is true,
# or with null after arguments[1] ms.
WAIT_FOR = """
const [expression, limit, done] = [arguments[0], arguments[1], arguments[arguments.length - 1]];
const until = performance.now() + limit;
const check = () => {
    let value = null;
    try { value = eval(expression); } catch (error) { value = null; }
    if (value) done(value); else if (performance.now() > until) done(null); else setTimeout(check, 10);
};
check();
"""


def wait_for(driver, expression, limit_ms=5000):
    return driver.execute_async_script(WAIT_FOR, expression, limit_ms)


def reader(driver):
    """What the page offers assistive technology now: the place (menu
    entry or prompt) and the field."""
    return driver.execute_script("return [document.getElementById('reader-place').textContent,"
                                 "document.getElementById('reader-field').textContent]")


class Page_Visit(unittest.TestCase):
    """One visit to the page; the steps run in the order of their names and
    each builds on the screen the one before left."""

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="appgen-web-visit-")
        cls.downloads = os.path.join(cls.work, "downloads")
        os.mkdir(cls.downloads)
        cls.server = serve(ARGS.page)
        cls.driver = open_browser(os.path.join(cls.work, "profile"), cls.downloads, logs=True)
        cls.history = []  # every script fed since the program started
        cls.driver.get("http://127.0.0.1:%d/index.html" % cls.server.server_address[1])
        cls.driver.execute_script("window.savedInPage = []; appgen.onSaved((name, bytes) => "
                                  "savedInPage.push({name, bytes: Array.from(bytes)}));")

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.shutdown()
        shutil.rmtree(cls.work)

    def feed(self, script):
        refused = self.driver.execute_async_script(KEYS, script)
        self.assertIsNone(refused, "the page refused " + script)
        self.history.append(script)
        return headless(" ".join(self.history))

    def typed(self, script):
        """What the person did on the page was `script`; the screen the
        headless run of it gives, once the program waits for input again."""
        self.driver.execute_async_script(KEYS, "")
        if script:
            self.history.append(script)
        return headless(" ".join(self.history))

    def cells(self):
        return bytes(self.driver.execute_script("return Array.from(appgen.page())"))

    def assert_same_screen(self, expected, what):
        self.assertEqual(self.cells().hex(), expected["final"]["cells"], what + ": the cells differ")
        cursor = self.driver.execute_script("return appgen.cursor()")
        self.assertEqual(cursor, expected["final"]["cursor"], what + ": the cursor differs")
        palette = self.driver.execute_script("return Array.from(appgen.palette())")
        self.assertEqual(palette, expected["final"]["palette"], what + ": the palette differs")
        result = self.driver.execute_async_script(COMPARE, base64.b64encode(expected["png"]).decode())
        self.assertEqual(result.get("size"), [720, 400], what + ": " + json.dumps(result))
        self.assertEqual(result["differ"], 0, what + ": pixels differ from the picture, first at %s" % result["first"])

    def test_1_start_gesture(self):
        start = self.driver.find_element("id", "start")
        self.assertTrue(start.is_displayed())
        self.assertIn("click or press a key to start", start.text)
        self.assertFalse(self.driver.execute_script("return appgen.running()"))
        start.click()
        self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const check = () => appgen.running() ? done() : setTimeout(check, 10);
            check();""")
        self.assertFalse(start.is_displayed())

    def test_2_start_up_reaches_the_menu(self):
        expected = self.feed("")
        self.assert_same_screen(expected, "the menu after the start-up")
        self.assertIn("Slap Enter Over Your Choice", "".join(expected["final"]["text"]))
        # The two chirps, about 0.3 s each, went to Web Audio.
        sound = self.driver.execute_script("return appgen.soundSeconds")
        self.assertGreater(sound, 0.5, "the start-up's sound")
        self.assertLess(sound, 3, "the start-up's sound")

    def test_2b_audio_suspended_while_silent(self):
        # A second after the start-up's chirps the output sleeps; a beep
        # (F2 in a form) wakes it, and it sleeps again after.
        self.assertEqual(wait_for(self.driver, "appgen.audioState() === 'suspended' && 'yes'"), "yes",
                         "the AudioContext at the idle menu: " + self.driver.execute_script("return appgen.audioState()"))
        sound = self.driver.execute_script("return appgen.soundSeconds")
        self.feed("Enter F2")
        self.assertEqual(wait_for(self.driver, "appgen.audioState() === 'running' && 'yes'", 2000), "yes",
                         "the beep woke the output")
        self.assertGreater(self.driver.execute_script("return appgen.soundSeconds"), sound, "the beep was queued")
        self.feed("Esc")
        self.assertEqual(wait_for(self.driver, "appgen.audioState() === 'suspended' && 'yes'"), "yes",
                         "the output sleeps again")

    def test_3_menu(self):
        expected = self.feed("Down Down Snap")
        self.assert_same_screen(expected, "the menu with the bar moved")
        self.assertEqual(wait_for(self.driver, "document.getElementById('reader-place').textContent"),
                         "MEMBER - Apply as a NoCTuRN Member", "the accessible text follows the bar")
        snap = self.driver.execute_script("const s = appgen.snaps[appgen.snaps.length - 1];"
                                          "return {cells: Array.from(s.cells), cursor: s.cursor}")
        self.assertEqual(bytes(snap["cells"]).hex(), expected["final"]["cells"], "the Snap token's cells")
        self.assertEqual(snap["cursor"], expected["final"]["cursor"], "the Snap token's cursor")

    def test_4_form_with_answers(self):
        expected = self.feed('Up Up Enter "NEXUS NiNE" Down "CoRE-DuMP, ZOR" Down "LONG BEACH, CA"')
        self.assert_same_screen(expected, "the coder's form with answers")
        wait_for(self.driver, "document.getElementById('reader-field').textContent === 'LONG BEACH, CA'")
        self.assertEqual(reader(self.driver), ["Dis be da citee ond state you hail from mon...", "LONG BEACH, CA"],
                         "the accessible text: the field's prompt and its text")
        label = self.driver.find_element("id", "canvas").get_attribute("aria-label")
        self.assertTrue(label, "the canvas has a name")

    def test_5_help(self):
        self.assert_same_screen(self.feed("F1"), "the editor help")
        self.assert_same_screen(self.feed("Esc Esc"), "back at the menu")

    def test_5b_keys_typed_on_the_canvas(self):
        # Focused without a click: a click would be the PC's too. The
        # window sees each key after the page: whether it was kept from the
        # browser.
        self.driver.execute_script("document.getElementById('canvas').focus(); window.kept = {};"
                                   "window.addEventListener('keydown', e => { kept[e.code] = e.defaultPrevented; })")
        actions = ActionChains(self.driver)
        actions.send_keys(Keys.DOWN, Keys.UP, Keys.ENTER, "Z\u00e9 Fox", Keys.TAB, "x", Keys.BACKSPACE)
        actions.key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(Keys.SHIFT).send_keys(Keys.END, "!")
        actions.perform()
        self.typed('Down Up Enter "Z\u00e9 Fox" Tab "x" Backspace Shift-Tab End "!"')
        self.assert_same_screen(self.typed(""), "keys typed into the coder's form")
        self.assertIn("Z\x82 Fox!", self.cells()[::2].decode("latin-1"), "the typed text in code page 437")
        ActionChains(self.driver).send_keys(Keys.F1).perform()
        self.assert_same_screen(self.typed("F1"), "F1 typed: the help")
        kept = self.driver.execute_script("return kept")
        for code in ["Tab", "Backspace", "F1", "KeyZ", "ArrowDown"]:
            self.assertTrue(kept.get(code), code + " was left to the browser")
        ActionChains(self.driver).send_keys(Keys.ESCAPE, Keys.ESCAPE).perform()
        self.assert_same_screen(self.typed("Esc Esc"), "Esc typed twice: the menu")

    def test_5bb_browser_keeps_its_shortcuts_and_the_focus_can_leave(self):
        self.driver.execute_script("document.getElementById('canvas').focus(); window.kept = {};")
        before = self.cells()
        # Find and zoom are the browser's; the PC sees nothing of them.
        ActionChains(self.driver).key_down(Keys.CONTROL).send_keys("f").send_keys("=").key_up(Keys.CONTROL).perform()
        self.typed("")
        kept = self.driver.execute_script("return kept")
        self.assertFalse(kept.get("KeyF"), "Ctrl-F was kept from the browser")
        self.assertFalse(kept.get("Equal"), "Ctrl-= was kept from the browser")
        self.assertEqual(self.cells(), before, "Ctrl-F reached the PC")
        self.assertFalse(self.driver.find_element("id", "hint").is_displayed())
        # Ctrl-] takes the keyboard away from the screen; the hint says how
        # to come back.
        ActionChains(self.driver).key_down(Keys.CONTROL).send_keys("]").key_up(Keys.CONTROL).perform()
        focused = self.driver.execute_script("return document.activeElement.id")
        self.assertNotEqual(focused, "canvas", "Ctrl-] left the focus on the screen")
        hint = self.driver.find_element("id", "hint")
        self.assertTrue(hint.is_displayed(), "no hint with the focus away")
        self.assertEqual(hint.text, "click to type")
        self.assertEqual(self.cells(), before, "Ctrl-] reached the PC")
        self.driver.execute_script("document.getElementById('canvas').focus()")
        self.assertFalse(hint.is_displayed(), "the hint stays with the focus back")

    def test_5bc_a_hidden_page_draws_no_blink(self):
        self.feed("Enter")
        self.driver.execute_script("window.hiddenSeen = false; document.addEventListener('visibilitychange', "
                                   "() => { if (document.hidden) hiddenSeen = true; })")
        drawn = self.driver.execute_script("return appgen.draws")
        time.sleep(1.2)
        blinks = self.driver.execute_script("return appgen.draws") - drawn
        self.assertGreaterEqual(blinks, 3, "the cursor blinks in a form")
        first = self.driver.current_window_handle
        drawn = self.driver.execute_script("return appgen.draws")
        self.driver.switch_to.new_window("tab")
        time.sleep(2.5)
        self.driver.close()
        self.driver.switch_to.window(first)
        hidden_draws = self.driver.execute_script("return appgen.draws") - drawn
        self.assertTrue(self.driver.execute_script("return hiddenSeen"), "the page was not hidden behind a tab")
        # At most the phase shown again on coming back.
        self.assertLessEqual(hidden_draws, 1, "blink phases drawn while hidden")
        self.feed("Esc")

    def click_cell(self, col, row):
        """A left click in the middle of cell (col, row), counted from 0,
        without the pointer lock."""
        canvas = self.driver.find_element("id", "canvas")
        scale = canvas.rect["width"] / 720
        ActionChains(self.driver).move_to_element_with_offset(
            canvas, int((col * 9 + 4 - 360) * scale), int((row * 16 + 8 - 200) * scale)
        ).click().perform()

    def test_5c_click_on_a_menu_entry_chooses_it(self):
        # Unlocked, a click on an entry brings the bar there one step for
        # each look of the program (a move of 4 rows the program takes as
        # one step, whatever the PC's pointer did), then presses: from
        # CODER, MEMBER is two steps down.
        self.click_cell(30, 17)
        expected = self.typed("Mouse:0,4 Mouse:0,4 Click:Left")
        self.assert_same_screen(expected, "a click on MEMBER")
        text = "".join(expected["final"]["text"])
        self.assertIn("What Can You Do For ZOR", text, "the member's form")
        self.assertNotIn("List Your 3 Newest Warez", text, "the courier's form, one step only")
        # Back at the menu the bar is on MEMBER; CODER is two steps up.
        self.assert_same_screen(self.feed("Esc"), "back at the menu, the bar on MEMBER")
        self.click_cell(30, 15)
        expected = self.typed("Mouse:0,-4 Mouse:0,-4 Click:Left")
        self.assert_same_screen(expected, "a click on CODER, above the bar")
        self.assertIn("List Your 3 Best Programming Languages", "".join(expected["final"]["text"]),
                      "the coder's form")
        # Motion without a button moves nothing.
        self.assert_same_screen(self.feed("Esc"), "back at the menu, the bar on top")
        canvas = self.driver.find_element("id", "canvas")
        ActionChains(self.driver).move_to_element_with_offset(canvas, 0, 0).move_by_offset(0, 60).perform()
        self.assert_same_screen(self.typed(""), "the pointer moved over the menu, no button")

    def test_5d_locked_pointer_is_the_relative_mouse(self):
        self.driver.find_element("id", "lock").click()
        self.assertEqual(self.driver.execute_script("return document.pointerLockElement.id"), "canvas")
        # The driver's first move under the lock comes as a jump from its
        # pointer's origin, up and to the left: the bar on top stays there.
        ActionChains(self.driver).move_by_offset(1, 0).perform()
        self.typed("")
        # 40 pixels down at scale 1: 20 mickeys, two rows and a half; the
        # program takes a move of two rows as one step of the bar.
        scale = self.driver.find_element("id", "canvas").rect["width"] / 720
        ActionChains(self.driver).move_by_offset(0, int(40 * scale)).perform()
        self.assert_same_screen(self.typed("Mouse:0,2"), "the bar one step down")
        self.driver.execute_script("document.exitPointerLock()")
        self.assert_same_screen(self.feed("Up"), "the bar back on top")

    def test_6_each_form_saved(self):
        bar = 0  # the menu keeps its bar on the form last filled in
        for row, ending in FORMS:
            with self.subTest(form=ending):
                handle = "Web%d" % row
                name = "%s-%s.zor" % (handle, ending)
                moves = ["Down"] * (row - bar)
                bar = row
                expected = self.feed(" ".join(moves + ["Enter", '"%s"' % handle, "Tab", '"a b"', "F10"]))
                self.assertIn(name, expected["files"], "the headless run saved no " + name)
                self.assertEqual(self.cells().hex(), expected["final"]["cells"])
                bytes_saved = expected["files"][name]
                self.assertTrue(bytes_saved.endswith(b"\r\n"))
                in_page = self.driver.execute_script("return savedInPage")
                self.assertEqual(in_page[-1]["name"], name)
                self.assertEqual(bytes(in_page[-1]["bytes"]), bytes_saved)
                path = os.path.join(self.downloads, name)
                deadline = time.time() + 10
                while not os.path.exists(path) and time.time() < deadline:
                    time.sleep(0.05)
                self.assertTrue(os.path.exists(path), "no download of " + name)
                self.assertEqual(read(path), bytes_saved, "the download's bytes")
                link = self.driver.find_element("link text", name)
                self.assertEqual(link.get_attribute("download"), name)

    def test_7_alt_x_and_the_credits(self):
        self.driver.execute_script("document.getElementById('canvas').focus()")
        ActionChains(self.driver).key_down(Keys.ALT).send_keys("x").key_up(Keys.ALT).perform()
        self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const check = () => appgen.running() ? setTimeout(check, 10) : done();
            check();""")
        self.history.append("Alt-X")
        expected = headless(" ".join(self.history))
        self.assertTrue(self.driver.execute_script("return kept.KeyX"), "Alt-X was left to the browser")
        self.assertEqual(self.driver.execute_script("return appgen.exitCode"), expected["code"])
        self.assert_same_screen(expected, "the credits")
        again = self.driver.find_element("css selector", "#again button")
        self.assertTrue(again.is_displayed())
        self.assertEqual(again.text, "start again")
        ActionChains(self.driver).send_keys(Keys.ENTER).perform()
        time.sleep(0.2)
        self.assertFalse(self.driver.execute_script("return appgen.running()"), "a key started it again")

    def test_8_start_again(self):
        self.driver.find_element("css selector", "#again button").click()
        self.history.clear()
        self.assert_same_screen(self.feed(""), "the menu after starting again")
        self.assertEqual(len(self.driver.find_elements("css selector", "#files li")), len(FORMS),
                         "the files of this visit are still listed")

    def test_8b_ctrl_pause_is_ctrl_break(self):
        self.driver.execute_script("document.getElementById('canvas').focus()")
        ActionChains(self.driver).key_down(Keys.CONTROL).send_keys(Keys.PAUSE).key_up(Keys.CONTROL).perform()
        self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const check = () => appgen.running() ? setTimeout(check, 10) : done();
            check();""")
        self.history.append("Ctrl-Break")
        expected = headless(" ".join(self.history))
        self.assertEqual(self.driver.execute_script("return appgen.exitCode"), expected["code"])
        self.assertEqual(expected["code"], 255)
        self.assert_same_screen(expected, "after Ctrl-Break")

    def test_9_no_console_errors(self):
        errors = [entry for entry in self.driver.get_log("browser") if entry["level"] == "SEVERE"]
        self.assertEqual(errors, [])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True)
    parser.add_argument("--appgen", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
