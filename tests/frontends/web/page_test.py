#!/usr/bin/python3
"""The web page in a real browser: Debian's chromium, headless, driven by
chromedriver through selenium, the page served by a static server on
127.0.0.1. One visit, in order: the start gesture, the start-up and the
menu, the canvas against `appgen --headless --png` after the same keys (the
menu, a form with answers, the help), what a screen reader is given
(the accessibility tree at the menu, in a form, at the help and at the
end), clicks on menu entries and on a form's fields, each of the five forms
saved with F10 and offered as a download of the same name and bytes, Alt-X
and the credits, "start again", and no error on the browser's console.
Then a phone, and the panel at three sizes with taps alone; the saved list
across visits; the first seconds and loading.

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


def wait_text(driver, element_id, expected, limit_ms=3000):
    """The text of element `element_id` once it is `expected`, or at the
    time limit."""
    wait_for(driver, "document.getElementById(%s).textContent === %s" % (json.dumps(element_id),
                                                                        json.dumps(expected)), limit_ms)
    return driver.execute_script("return document.getElementById(arguments[0]).textContent", element_id)


def reader(driver):
    """What the page offers assistive technology now: the place (menu
    entry or prompt) and the field."""
    return driver.execute_script("return [document.getElementById('reader-place').textContent,"
                                 "document.getElementById('reader-field').textContent]")


def open_visit(visit):
    """One visit for the test class `visit` (a phone where its `phone`
    says): its work folder, downloads, server and browser, the page open
    and every saved file recorded in savedInPage."""
    visit.work = tempfile.mkdtemp(prefix="appgen-web-visit-")
    visit.downloads = os.path.join(visit.work, "downloads")
    os.mkdir(visit.downloads)
    visit.server = serve(ARGS.page)
    visit.driver = open_browser(os.path.join(visit.work, "profile"), visit.downloads, logs=True, phone=visit.phone)
    visit.driver.get("http://127.0.0.1:%d/index.html" % visit.server.server_address[1])
    visit.driver.execute_script("window.savedInPage = []; appgen.onSaved((name, bytes) => "
                                "savedInPage.push({name, bytes: Array.from(bytes)}));")


def close_visit(visit):
    visit.driver.quit()
    visit.server.shutdown()
    visit.server.server_close()
    shutil.rmtree(visit.work)


class Page_Visit(unittest.TestCase):
    """One visit to the page; the steps run in the order of their names and
    each builds on the screen the one before left."""

    phone = False

    @classmethod
    def setUpClass(cls):
        open_visit(cls)
        cls.history = []  # every script fed since the program started

    @classmethod
    def tearDownClass(cls):
        close_visit(cls)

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
        self.assertIn(("button", "start"), roles_and_names(ax_tree(self.driver)), "the start is a button")
        self.driver.find_element("id", "begin").click()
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

    def test_2c_scale_is_the_persons_choice(self):
        canvas = self.driver.find_element("id", "canvas")
        choose = ("const s = document.getElementById('scale'); s.value = arguments[0];"
                  "s.dispatchEvent(new Event('change')); return appgen.scale")
        fill = self.driver.execute_script(choose, "fit")
        self.assertGreater(fill, 1, "the room is larger than the screen at 1x")
        self.assertNotEqual(fill, int(fill), "fitting the room gives a fraction here")
        self.assertAlmostEqual(canvas.rect["width"], 720 * fill, delta=1)
        self.assertEqual(self.driver.execute_script(choose, "sharp"), int(fill))
        self.assertEqual(canvas.rect["width"], 720 * int(fill))
        self.assertEqual(self.driver.execute_script("return localStorage.getItem('appgen-scale')"), "sharp")
        # Automatic: the whole number where it fills 80 % of the room.
        self.assertEqual(self.driver.execute_script(choose, "auto"), int(fill) if int(fill) >= 0.8 * fill else fill)

    def test_3_menu(self):
        expected = self.feed("Down Down Snap")
        self.assert_same_screen(expected, "the menu with the bar moved")
        self.assertEqual(wait_text(self.driver, "reader-place", "MEMBER - Apply as a NoCTuRN Member"),
                         "MEMBER - Apply as a NoCTuRN Member", "the accessible text follows the bar")
        self.assertTrue(said_in_tree(self.driver, lambda text: text == "MEMBER - Apply as a NoCTuRN Member"),
                        "the bar's entry in the accessibility tree")
        snap = self.driver.execute_script("const s = appgen.snaps[appgen.snaps.length - 1];"
                                          "return {cells: Array.from(s.cells), cursor: s.cursor}")
        self.assertEqual(bytes(snap["cells"]).hex(), expected["final"]["cells"], "the Snap token's cells")
        self.assertEqual(snap["cursor"], expected["final"]["cursor"], "the Snap token's cursor")

    def test_4_form_with_answers(self):
        expected = self.feed('Up Up Enter "NEXUS NiNE" Down "CoRE-DuMP, ZOR" Down "LONG BEACH, CA"')
        self.assert_same_screen(expected, "the coder's form with answers")
        # The field's name, its prompt and its text once as it became the
        # one edited; then only what is typed or removed.
        said = wait_for(self.driver, "document.getElementById('reader-place').textContent.startsWith("
                                     "'City and state. Dis be da citee ond state you hail from mon...') && "
                                     "document.getElementById('reader-place').textContent")
        self.assertIsNotNone(said, "the field's name and prompt: " + str(reader(self.driver)))
        self.feed('"!"')
        self.assertEqual(wait_text(self.driver, "reader-field", "!"), "!", "a typed character alone")
        self.feed("Backspace")
        self.assertEqual(wait_text(self.driver, "reader-field", "removed !"), "removed !")
        self.assertEqual(reader(self.driver)[0], said, "the field said again")
        self.feed("Down")
        self.assertTrue(wait_text(self.driver, "reader-place", "Real name. We need your *REAL* name only for the "
                                  "purpose of contacting you voice. empty").startswith("Real name."))
        self.feed("Up")
        label = self.driver.find_element("id", "canvas").get_attribute("aria-label")
        self.assertTrue(label, "the canvas has a name")

    def test_4b_accessibility_tree_in_a_form_and_at_the_help(self):
        tree = ax_tree(self.driver)
        self.assertIn(("document", "The whole screen as text"), roles_and_names(tree))
        words = self.driver.find_element("id", "reader-screen").get_attribute("textContent")
        self.assertIn("City, ST.", words)
        self.assertIn("LONG BEACH, CA", words)
        for drawn in "\u2588\u2591\u2592\u2593\u2580\u2584\u00b7":
            self.assertNotIn(drawn, words, "block art in the screen's text")
        # The page says a field as it becomes current, and the browser hands
        # that on to the accessibility tree a moment later.
        wait_for(self.driver, "document.getElementById('reader-place').textContent.startsWith('City and state.')")
        self.assertTrue(said_in_tree(self.driver, lambda text: "City and state." in text),
                        "the field's name is not said")
        self.feed("F1")
        said = wait_for(self.driver, "document.getElementById('reader-place').textContent.includes('Del') && "
                                     "document.getElementById('reader-place').textContent")
        self.assertIsNotNone(said, "the help is not said: " + str(reader(self.driver)))
        self.assertTrue(said_in_tree(self.driver, lambda text: text == said), "the help is not in the tree")
        self.feed("Esc")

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
        # Each draw with the time and whether the page was hidden, and the
        # moments it was hidden and shown.
        self.driver.execute_script("""
            window.drawLog = []; window.hiddenAt = null;
            const page = Module.appgenPage, draw = page.draw;
            page.draw = function () { drawLog.push([performance.now(), document.hidden]); draw.apply(page, arguments); };
            document.addEventListener('visibilitychange', () => { if (document.hidden) hiddenAt = performance.now(); });""")
        time.sleep(1.2)
        self.assertGreaterEqual(len(self.driver.execute_script("return drawLog")), 3, "the cursor blinks in a form")
        first = self.driver.current_window_handle
        self.driver.switch_to.new_window("tab")
        time.sleep(2.5)
        self.driver.close()
        self.driver.switch_to.window(first)
        hidden_at = self.driver.execute_script("return hiddenAt")
        self.assertIsNotNone(hidden_at, "the page was not hidden behind a tab")
        # The phase of the moment it was hidden may still be drawn; none after.
        late = [t for t, hidden in self.driver.execute_script("return drawLog") if hidden and t > hidden_at + 100]
        self.assertEqual(late, [], "blink phases drawn while hidden (hidden at %.0f ms)" % hidden_at)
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

    def test_5cc_click_on_a_field_makes_it_the_one_edited(self):
        self.assert_same_screen(self.feed("Enter"), "the coder's form")
        # From the handle (row 8) to the right column's fourth field, then
        # back to the handle, as the headless script's click on the cell.
        self.click_cell(65, 10)
        self.assert_same_screen(self.typed("Click:Left@66,11"), "a click on a field of the right column")
        self.assertEqual(self.driver.execute_script("return appgen.cursor()")["row"], 11)
        self.click_cell(20, 7)
        self.assert_same_screen(self.typed("Click:Left@21,8"), "a click back on the handle")
        self.assert_same_screen(self.feed("Esc"), "back at the menu")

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
        self.assertEqual(self.driver.execute_script("return document.activeElement.textContent"), "start again",
                         "the focus at the end")
        said = self.driver.find_element("id", "reader-place").get_attribute("textContent")
        self.assertTrue(said.startswith("The program has ended."), said)
        self.assertIn("start again", [name for role, name in roles_and_names(ax_tree(self.driver)) if role == "button"])
        # A key typed on the screen is not taken for "start again".
        self.driver.execute_script("document.getElementById('canvas').focus()")
        ActionChains(self.driver).send_keys("x").perform()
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


def ax_tree(driver):
    """The accessibility tree as the browser gives it to assistive technology."""
    return driver.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]


def roles_and_names(tree):
    return [(node.get("role", {}).get("value"), node.get("name", {}).get("value")) for node in tree
            if not node.get("ignored")]


def live_texts(tree):
    """The texts of the tree's live regions, as a screen reader hears them."""
    by_id = {node["nodeId"]: node for node in tree}
    texts = []
    for node in tree:
        live = [p for p in node.get("properties", []) if p["name"] == "live" and p["value"]["value"] != "off"]
        if live and node.get("role", {}).get("value") == "paragraph":
            parts = [by_id[child].get("name", {}).get("value", "") for child in node.get("childIds", [])
                     if child in by_id]
            texts.append("".join(parts))
    return texts


def said_in_tree(driver, heard, limit_s=3):
    """Whether a live region's text is `heard` (a test of the text) within
    the limit: the browser hands the page's words to the tree a moment later."""
    deadline = time.monotonic() + limit_s
    while True:
        if any(heard(text) for text in live_texts(ax_tree(driver))):
            return True
        if time.monotonic() > deadline:
            return False
        time.sleep(0.05)


def tap(driver, element, dx=None, dy=None):
    """A finger's tap on `element` (at dx, dy CSS pixels from its top left
    corner; its middle when not given), as a touch screen sends it."""
    box = element.rect
    x = box["x"] + (box["width"] / 2 if dx is None else dx)
    y = box["y"] + (box["height"] / 2 if dy is None else dy)
    scroll = driver.execute_script("return [scrollX, scrollY]")
    point = {"x": x - scroll[0], "y": y - scroll[1]}
    driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [point]})
    driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})


def wait_running(driver):
    driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        const check = () => appgen.running() ? done() : setTimeout(check, 10);
        check();""")


class Phone_Visit(unittest.TestCase):
    """The page on a phone (390 x 844, touch, no keyboard): the screen fits
    the width, the key bar shows, taps choose and press, and the phone's
    own keyboard types into the form through the text input."""

    phone = True

    @classmethod
    def setUpClass(cls):
        open_visit(cls)

    @classmethod
    def tearDownClass(cls):
        close_visit(cls)

    def bar(self, label):
        return self.driver.find_element("xpath", "//div[@id='keybar']/button[normalize-space()='%s']" % label)

    def feed(self, script):
        self.assertIsNone(self.driver.execute_async_script(KEYS, script))

    def cells_text(self):
        return bytes(self.driver.execute_script("return Array.from(appgen.page())"))[::2].decode("cp437")

    def test_1_screen_fits_the_width_and_the_bar_shows(self):
        wait_for(self.driver, "appgen.ready()")
        tap(self.driver, self.driver.find_element("id", "start"))
        wait_running(self.driver)
        self.feed("")
        width = self.driver.execute_script("return document.documentElement.clientWidth")
        canvas = self.driver.find_element("id", "canvas").rect
        self.assertGreaterEqual(canvas["x"], 0)
        self.assertLessEqual(canvas["x"] + canvas["width"], width, "the screen is wider than the phone")
        self.assertGreater(canvas["width"], width * 0.9, "the screen does not fill the width")
        self.assertAlmostEqual(canvas["height"] / canvas["width"], 400 / 720, places=2)
        self.assertEqual(self.driver.execute_script("return document.documentElement.scrollWidth"), width,
                         "the page scrolls sideways")
        keybar = self.driver.find_element("id", "keybar")
        self.assertTrue(keybar.is_displayed(), "no key bar on a touch screen without a keyboard")
        labels = [b.text for b in keybar.find_elements("tag name", "button")]
        for key in ["Esc", "Tab", "Enter", "F1", "F10", "Alt-X"]:
            self.assertIn(key, labels)
        self.assertEqual(len([b for b in labels if b in "\u2190\u2191\u2192\u2193"]), 4, "the cursor keys")
        self.driver.save_screenshot(os.path.join(ARGS.shots, "phone-menu.png")) if ARGS.shots else None

    def test_2_bar_keys_move_the_bar(self):
        tap(self.driver, self.bar("\u2193"))
        self.feed("")
        self.assertEqual(wait_text(self.driver, "reader-place", "COURiER - Apply as a VoRLaX Courier"),
                         "COURiER - Apply as a VoRLaX Courier")
        tap(self.driver, self.bar("\u2191"))
        self.feed("")
        self.assertIn("\x10CODER", self.cells_text())

    def test_3_tap_on_a_menu_entry_chooses_it(self):
        # MEMBER, two rows below the bar on CODER (row 17 from 0).
        canvas = self.driver.find_element("id", "canvas")
        scale = canvas.rect["width"] / 720
        tap(self.driver, canvas, 30 * 9 * scale, (17 * 16 + 8) * scale)
        self.feed("")
        self.assertIn("What Can You Do For ZOR", self.cells_text(), "the tap chose the member's form")
        tap(self.driver, self.bar("Esc"))
        self.feed("")
        self.assertIn("\x10MEMBER", self.cells_text())

    def test_4_phone_keyboard_types_into_the_form_and_f10_saves(self):
        tap(self.driver, self.bar("\u2191"))
        tap(self.driver, self.bar("\u2191"))
        tap(self.driver, self.bar("Enter"))
        # A person types once the form is there: the panel names its field.
        self.assertIsNotNone(wait_for(self.driver, "document.getElementById('panel-label').textContent === 'Handle'"),
                             "the panel does not show the form's first field")
        self.feed("")
        typing = self.driver.find_element("id", "panel-text")
        tap(self.driver, typing)
        self.assertEqual(self.driver.execute_script("return document.activeElement.id"), "panel-text")
        # As an Android keyboard sends it: a key of no name, then the text.
        self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", {"type": "keyDown", "key": "Unidentified",
                                                               "windowsVirtualKeyCode": 229})
        self.driver.execute_cdp_cmd("Input.insertText", {"text": "Fox"})
        self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", {"type": "keyUp", "key": "Unidentified",
                                                               "windowsVirtualKeyCode": 229})
        self.driver.execute_cdp_cmd("Input.insertText", {"text": " Tr\u00e9s"})
        self.feed("")
        self.assertEqual(wait_text(self.driver, "reader-field", "Fox Tr\u00e9s"), "Fox Tr\u00e9s",
                         "the text typed on the phone's keyboard")
        self.assertEqual(typing.get_attribute("value"), "Fox Tr\u00e9s", "the box holds the field's text")
        self.assertTrue(self.driver.execute_script("return appgen.unsaved()"), "answers typed count as unsaved")
        # The phone's keyboard's backspace, and a word put right.
        self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", {"type": "keyDown", "key": "Backspace",
                                                               "code": "Backspace", "windowsVirtualKeyCode": 8})
        self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", {"type": "keyUp", "key": "Backspace",
                                                               "code": "Backspace", "windowsVirtualKeyCode": 8})
        self.driver.execute_cdp_cmd("Input.insertText", {"text": "s"})
        self.feed("")
        self.assertEqual(wait_text(self.driver, "reader-field", "Fox Tr\u00e9s"), "Fox Tr\u00e9s")
        self.driver.save_screenshot(os.path.join(ARGS.shots, "phone-form.png")) if ARGS.shots else None
        tap(self.driver, self.bar("Tab"))
        self.driver.execute_cdp_cmd("Input.insertText", {"text": "ZOR"})
        tap(self.driver, self.bar("F10"))
        self.feed("")
        saved = self.driver.execute_script("return savedInPage")
        self.assertEqual([f["name"] for f in saved], ["FoxT-cod.zor"])
        self.assertTrue(bytes(saved[0]["bytes"]).startswith("Fox Tr\u00e9s\r\nZOR\r\n".encode("cp437")))
        notice = self.driver.find_element("id", "notice")
        self.assertTrue(notice.is_displayed(), "no notice of the save")
        self.assertIn("FoxT-cod.zor", notice.text)
        self.assertFalse(self.driver.execute_script("return appgen.unsaved()"), "saved answers still unsaved")
        self.assertIn("\x10CODER", self.cells_text(), "back at the menu")

    def test_5_alt_x_from_the_bar_ends(self):
        tap(self.driver, self.bar("Alt-X"))
        self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const check = () => appgen.running() ? setTimeout(check, 10) : done();
            check();""")
        self.assertEqual(self.driver.execute_script("return appgen.exitCode"), 0)

    def test_6_a_physical_key_hides_the_bar_and_it_comes_back_on_request(self):
        keybar = self.driver.find_element("id", "keybar")
        self.driver.execute_script("document.getElementById('canvas').focus()")
        self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", {"type": "rawKeyDown", "key": "Shift",
                                                               "code": "ShiftLeft", "windowsVirtualKeyCode": 16})
        self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", {"type": "keyUp", "key": "Shift",
                                                               "code": "ShiftLeft", "windowsVirtualKeyCode": 16})
        self.assertFalse(keybar.is_displayed(), "the bar stays with a keyboard at hand")
        toggle = self.driver.find_element("id", "keys")
        self.assertEqual(toggle.get_attribute("aria-pressed"), "false")
        tap(self.driver, toggle)
        self.assertTrue(keybar.is_displayed(), "the bar does not come back on request")
        self.assertEqual(toggle.get_attribute("aria-pressed"), "true")

    def test_9_no_console_errors(self):
        errors = [entry for entry in self.driver.get_log("browser") if entry["level"] == "SEVERE"]
        self.assertEqual(errors, [])


def small_targets(driver):
    """The controls shown that a thumb cannot hit: under 44 CSS pixels
    either way."""
    return driver.execute_script("""
        return Array.from(document.querySelectorAll('button, a, input, select'))
            .filter(e => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden')
            .map(e => [e.id || e.textContent.trim().slice(0, 24), e.getBoundingClientRect()])
            .filter(([name, box]) => box.width < 44 || box.height < 44)
            .map(([name, box]) => name + ' ' + Math.round(box.width) + 'x' + Math.round(box.height));""")


class Phone_Panel(unittest.TestCase):
    """A member's application filled in and saved with taps on the panel
    alone, full screen, upright on two phones and on its side: the menu's
    entries as buttons, the field's name and prompt over a box that holds
    its text, the form's keys as buttons, every target 44 px or more."""

    def visit(self, size):
        work = tempfile.mkdtemp(prefix="appgen-web-panel-")
        server = serve(ARGS.page)
        driver = open_browser(os.path.join(work, "profile"), os.path.join(work, "downloads"), logs=True,
                              phone=size)
        self.addCleanup(shutil.rmtree, work)
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        self.addCleanup(driver.quit)
        driver.get("http://127.0.0.1:%d/index.html" % server.server_address[1])
        driver.execute_script("window.savedInPage = []; appgen.onSaved((name, bytes) => "
                              "savedInPage.push({name, bytes: Array.from(bytes)}));")
        return driver

    def panel_button(self, driver, where, label):
        for button in driver.find_elements("css selector", where + " button"):
            if button.text.startswith(label):
                return button
        self.fail("no button " + label + " in " + where)

    def settle(self, driver):
        self.assertIsNone(driver.execute_async_script(KEYS, ""))
        time.sleep(0.1)

    def shot(self, driver, name, size):
        if ARGS.shots:
            driver.save_screenshot(os.path.join(ARGS.shots, "panel-%s-%dx%d.png" % (name, size[0], size[1])))

    def test_member_application_by_taps_on_the_panel(self):
        for size in [(390, 844), (360, 740), (844, 390)]:
            with self.subTest(size=size):
                driver = self.visit(size)
                wait_for(driver, "appgen.ready()")
                self.assertEqual(small_targets(driver), [], "at the start")
                tap(driver, driver.find_element("id", "begin"))
                wait_running(driver)
                tap(driver, driver.find_element("id", "full"))
                self.assertEqual(wait_for(driver, "document.fullscreenElement && document.fullscreenElement.tagName"),
                                 "MAIN", "full screen takes the page's main part")
                self.settle(driver)
                self.assertTrue(driver.find_element("id", "panel").is_displayed(), "the panel in full screen")
                self.assertTrue(driver.find_element("id", "keybar").is_displayed(), "the key bar in full screen")
                entries = [b.text for b in driver.find_elements("css selector", "#panel-menu button")]
                self.assertEqual(len(entries), 8, entries)
                self.assertEqual(small_targets(driver), [], "at the menu")
                self.shot(driver, "menu", size)
                tap(driver, self.panel_button(driver, "#panel-menu", "MEMBER"))
                self.settle(driver)
                wait_text(driver, "panel-label", "Handle")
                self.assertEqual(driver.find_element("id", "panel-prompt").text, "Enter thy handle here m`lord...")
                box = driver.find_element("id", "panel-text")
                tap(driver, box)
                driver.execute_cdp_cmd("Input.insertText", {"text": "Blue Fox"})
                tap(driver, self.panel_button(driver, "#panel-keys", "Tab"))
                self.settle(driver)
                self.assertEqual(wait_text(driver, "panel-label", "Affiliations"), "Affiliations")
                driver.execute_cdp_cmd("Input.insertText", {"text": "ZOR"})
                tap(driver, self.panel_button(driver, "#panel-keys", "Shift-Tab"))
                self.settle(driver)
                wait_text(driver, "panel-label", "Handle")
                self.assertEqual(box.get_attribute("value"), "Blue Fox", "the box holds the field's text")
                tap(driver, box)
                driver.execute_cdp_cmd("Input.insertText", {"text": "!"})
                self.settle(driver)
                self.assertEqual(small_targets(driver), [], "in the form")
                self.shot(driver, "form", size)
                tap(driver, self.panel_button(driver, "#panel-keys", "F10"))
                self.settle(driver)
                saved = driver.execute_script("return savedInPage")
                self.assertEqual([f["name"] for f in saved], ["Blue-mem.zor"])
                self.assertEqual(bytes(saved[0]["bytes"]), b"Blue Fox!\r\nZOR\r\n" + b"\r\n" * 16)
                self.assertEqual(wait_for(driver, "document.querySelectorAll('#panel-menu button').length"), 8,
                                 "the menu's entries again")
                self.shot(driver, "saved", size)
                self.assertEqual(small_targets(driver), [], "after the save")
                errors = [entry for entry in driver.get_log("browser") if entry["level"] == "SEVERE"]
                self.assertEqual(errors, [])


class Saved_Across_Visits(unittest.TestCase):
    """The saved files live in the browser: a reload lists them again, each
    downloadable and deletable; a form with unsaved answers asks before
    the page goes."""

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="appgen-web-reload-")
        self.server = serve(ARGS.page)
        self.driver = open_browser(os.path.join(self.work, "profile"))
        self.url = "http://127.0.0.1:%d/index.html" % self.server.server_address[1]
        self.driver.get(self.url)

    def tearDown(self):
        self.driver.quit()
        self.server.shutdown()
        self.server.server_close()
        shutil.rmtree(self.work)

    def start(self):
        wait_for(self.driver, "appgen.ready()")
        self.driver.execute_script("appgen.start()")
        wait_running(self.driver)

    def listed(self):
        wait_for(self.driver, "document.querySelectorAll('#files li').length > 0", 2000)
        return [link.text for link in self.driver.find_elements("css selector", "#files li a")]

    def test_reload_keeps_the_saved_list_and_delete_removes(self):
        self.start()
        self.assertIsNone(self.driver.execute_async_script(KEYS, 'Enter "Blue Fox" F10 Down Enter "Al" F10'))
        self.assertEqual(self.listed(), ["Blue-cod.zor", "Al-cou.zor"])
        self.driver.refresh()
        self.assertEqual(self.listed(), ["Blue-cod.zor", "Al-cou.zor"], "the list after a reload")
        link = self.driver.find_element("link text", "Blue-cod.zor")
        self.assertEqual(link.get_attribute("download"), "Blue-cod.zor")
        content = self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            fetch(arguments[0]).then(r => r.arrayBuffer()).then(b => done(Array.from(new Uint8Array(b))));""",
                                                   link.get_attribute("href"))
        self.assertEqual(bytes(content), b"Blue Fox" + b"\r\n" * 13, "the kept file's bytes")
        self.driver.find_element("css selector", "button[aria-label='delete Blue-cod.zor']").click()
        self.assertEqual(self.listed(), ["Al-cou.zor"])
        self.driver.refresh()
        self.assertEqual(self.listed(), ["Al-cou.zor"], "a deleted file came back")

    def test_saves_in_one_millisecond_keep_the_order_they_were_made(self):
        self.start()
        # The clock stands still: every save ties on its time. Two new files
        # and two saves of one name, none waiting for another.
        order = self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1], store = Module.appgenStore;
            const now = Date.now, bytes = new Uint8Array([65, 13, 10]);
            Date.now = () => 1;
            Promise.all([store.put('Zed-cod.zor', bytes), store.put('Al-cou.zor', bytes),
                         store.put('Mo-mem.zor', bytes), store.put('Mo-mem.zor', bytes),
                         store.put('Zed-cod.zor', bytes)])
                .then(() => store.all())
                .then(files => { Date.now = now; done(files.map(file => file.name)); });""")
        self.assertEqual(order, ["Zed-cod.zor", "Al-cou.zor", "Mo-mem.zor"])

    def test_a_second_save_of_one_name_is_its_own_entry_with_its_time(self):
        self.start()
        self.assertIsNone(self.driver.execute_async_script(KEYS, 'Enter "Blue Fox" F10 Enter "Blue" F10 '
                                                                 'Enter "Blue" F10'))
        self.assertEqual(self.listed(), ["Blue-cod.zor", "Blue~2-cod.zor", "Blue~3-cod.zor"],
                         "as a board names a second application of one name")
        entry = self.driver.find_element("css selector", "#files li").text
        self.assertRegex(entry, r"Blue-cod\.zor \(8 bytes|saved 20\d\d-\d\d-\d\d \d\d:\d\d:\d\d")
        self.assertRegex(entry, r"saved 20\d\d-\d\d-\d\d \d\d:\d\d:\d\d")
        self.driver.refresh()
        self.assertEqual(self.listed(), ["Blue-cod.zor", "Blue~2-cod.zor", "Blue~3-cod.zor"], "after a reload")
        self.start()
        self.assertIsNone(self.driver.execute_async_script(KEYS, 'Enter "Blue" F10'))
        self.assertEqual(self.listed()[-1], "Blue~4-cod.zor", "a save after the reload keeps the others")

    def test_a_paste_on_the_screen_is_typing(self):
        self.start()
        self.assertIsNone(self.driver.execute_async_script(KEYS, "Enter"))
        self.driver.execute_script("""
            const data = new DataTransfer();
            data.setData('text/plain', arguments[0]);
            document.getElementById('canvas').dispatchEvent(new ClipboardEvent('paste', {clipboardData: data,
                bubbles: true, cancelable: true}));""", "Blue Fox\nZOR")
        self.driver.execute_async_script(KEYS, "")
        text = bytes(self.driver.execute_script("return Array.from(appgen.page())"))[::2].decode("cp437")
        self.assertIn("[Blue Fox\u00b7", text, "the first line in the handle")
        self.assertIn("[ZOR\u00b7", text, "the line break went on to the next field")

    def test_mute_is_kept_and_nothing_is_queued(self):
        self.start()
        mute = self.driver.find_element("id", "mute")
        mute.click()
        self.assertEqual(mute.get_attribute("aria-pressed"), "true")
        before = self.driver.execute_script("return appgen.soundSeconds")
        self.assertIsNone(self.driver.execute_async_script(KEYS, "Enter F2 F2 Esc"))
        self.assertEqual(self.driver.execute_script("return appgen.soundSeconds"), before, "muted, a beep was queued")
        self.driver.refresh()
        self.assertEqual(self.driver.find_element("id", "mute").get_attribute("aria-pressed"), "true",
                         "the choice after a reload")

    def test_nothing_is_queued_while_the_output_does_not_run(self):
        # An output that never starts, as where there is no audio device.
        self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": """
            window.AudioContext = class extends AudioContext {
                constructor() { super(); this.suspend(); }
                resume() { return Promise.resolve(); }
            };"""})
        self.driver.refresh()
        self.start()
        self.assertIsNone(self.driver.execute_async_script(KEYS, "Enter F2 F2 Esc"))
        time.sleep(0.5)
        self.assertNotEqual(self.driver.execute_script("return appgen.audioState()"), "running")
        self.assertEqual(self.driver.execute_script("return appgen.soundSeconds"), 0,
                         "sound queued on an output that does not run")

    def test_unsaved_answers_ask_before_leaving(self):
        self.start()
        self.assertIsNone(self.driver.execute_async_script(KEYS, "Enter"))
        self.driver.find_element("id", "canvas").send_keys("Blue")
        self.driver.execute_async_script(KEYS, "")
        self.assertTrue(self.driver.execute_script("return appgen.unsaved()"))
        asks = "const e = new Event('beforeunload', {cancelable: true}); dispatchEvent(e); return e.defaultPrevented"
        self.assertTrue(self.driver.execute_script(asks), "leaving a form with answers does not ask")
        self.driver.find_element("id", "canvas").send_keys(Keys.ESCAPE)
        self.driver.execute_async_script(KEYS, "")
        wait_for(self.driver, "!appgen.unsaved()", 2000)
        self.assertFalse(self.driver.execute_script(asks), "leaving the menu asks")


class Loading(unittest.TestCase):
    """The one-file form from disk, and a failure to load said in words."""

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="appgen-web-load-")
        self.driver = open_browser(os.path.join(self.work, "profile"), logs=True)

    def tearDown(self):
        self.driver.quit()
        shutil.rmtree(self.work)

    def copy(self, names):
        folder = tempfile.mkdtemp(dir=self.work)
        for name in names:
            shutil.copy(os.path.join(ARGS.page, name), folder)
        return folder

    def failure(self):
        return wait_for(self.driver, "!document.getElementById('failure').hidden && "
                                     "document.getElementById('failure').textContent", 10000)

    def test_one_file_from_disk_runs_to_the_menu(self):
        folder = self.copy(["appgen.html"])
        self.driver.get("file://" + os.path.join(folder, "appgen.html"))
        self.assertEqual(wait_for(self.driver, "appgen.ready() && 'ready'", 20000), "ready")
        self.assertIn("click or press a key to start", self.driver.find_element("id", "status").text)
        self.driver.find_element("id", "start").click()
        wait_running(self.driver)
        self.assertIsNone(self.driver.execute_async_script(KEYS, "Down"))
        text = bytes(self.driver.execute_script("return Array.from(appgen.page())"))[::2].decode("cp437")
        self.assertIn("Slap Enter Over Your Choice", text)
        self.assertIn("\x10COURiER", text)
        errors = [entry for entry in self.driver.get_log("browser") if entry["level"] == "SEVERE"]
        self.assertEqual(errors, [])

    def test_three_files_from_disk_say_to_use_the_one_file(self):
        folder = self.copy(["index.html", "appgen.js", "appgen.wasm"])
        self.driver.get("file://" + os.path.join(folder, "index.html"))
        message = self.failure()
        self.assertIsNotNone(message, "no message for the three files opened from disk")
        self.assertIn("appgen.html", message)
        self.assertIn("web server", message)

    def test_a_click_before_the_script_has_come_starts_the_program(self):
        # The program's script comes a second and a half late, as on a slow line.
        folder = self.copy(["index.html", "appgen.js", "appgen.wasm"])
        server = serve(folder, delay={"/appgen.js": 1.5})
        try:
            # Not waiting for the page's load, which waits for the script.
            self.driver.quit()
            self.driver = open_browser(os.path.join(self.work, "early"), logs=True, wait_for_load=False)
            self.driver.get("http://127.0.0.1:%d/index.html" % server.server_address[1])
            box = wait_for(self.driver, "document.getElementById('start') && !window.appgen && "
                                        "document.getElementById('start').getBoundingClientRect().toJSON()")
            self.assertIsNotNone(box, "the first screen before the script")
            for kind in ["mousePressed", "mouseReleased"]:
                self.driver.execute_cdp_cmd("Input.dispatchMouseEvent", {"type": kind, "x": box["x"] + 20,
                                                                         "y": box["y"] + 20, "button": "left",
                                                                         "clickCount": 1})
            self.assertFalse(self.driver.execute_script("return !!window.appgen"), "the script came at once")
            self.assertIn("starting as soon as it is loaded",
                          self.driver.execute_script("return document.getElementById('status').textContent"))
            self.assertEqual(wait_for(self.driver, "window.appgen && appgen.running() && 'running'", 20000), "running",
                             "the click before the script was lost")
            self.assertFalse(self.driver.find_element("id", "start").is_displayed())
        finally:
            server.shutdown()
            server.server_close()

    def test_progress_says_kb_of_the_whole(self):
        folder = self.copy(["index.html", "appgen.js", "appgen.wasm"])
        server = serve(folder, delay={"/appgen.wasm": 1.0})
        # Every text the status shows, from the first.
        self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": """
            window.statusSeen = [];
            new MutationObserver(() => {
                const status = document.getElementById('status');
                if (status) statusSeen.push([status.textContent,
                                             status.querySelector('progress') ? status.querySelector('progress').max : 0]);
            }).observe(document, {subtree: true, childList: true, characterData: true});"""})
        try:
            self.driver.get("http://127.0.0.1:%d/index.html" % server.server_address[1])
            self.assertEqual(wait_for(self.driver, "appgen.ready() && 'ready'", 20000), "ready")
            size = os.path.getsize(os.path.join(folder, "appgen.wasm"))
            seen = self.driver.execute_script("return statusSeen")
            said = [(text, most) for text, most in seen if "KB of" in text]
            self.assertTrue(said, "no KB of the whole in " + str(seen))
            self.assertIn("KB of %d KB" % round(size / 1024), said[-1][0])
            self.assertEqual(said[-1][1], size, "the bar's whole")
        finally:
            server.shutdown()
            server.server_close()

    def test_missing_module_is_said_in_words(self):
        for missing in ["appgen.wasm", "appgen.js"]:
            with self.subTest(missing=missing):
                folder = self.copy([n for n in ["index.html", "appgen.js", "appgen.wasm"] if n != missing])
                server = serve(folder)
                try:
                    self.driver.get("http://127.0.0.1:%d/index.html" % server.server_address[1])
                    message = self.failure()
                finally:
                    server.shutdown()
                    server.server_close()
                self.assertIsNotNone(message, "no message without " + missing)
                self.assertIn("could not be loaded", message)
                self.assertIn(missing if missing == "appgen.js" else "404", message)
                self.assertFalse(self.driver.find_element("id", "start").is_displayed())


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True)
    parser.add_argument("--appgen", required=True)
    parser.add_argument("--shots", help="a folder for screenshots of the phone")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
