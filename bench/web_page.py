#!/usr/bin/python3
"""Measures the web page (tools/build-web) in headless chromium: the
transfer size of both forms (the three files, the one file), the time from
the navigation to the start-up's first frame on loopback and on a link of
1.6 Mbit/s, the CPU of a page left at the menu beside a blank tab, and a
keystroke to the frame that shows it on the desktop and a tap on the key
bar to the frame on a phone. Prints the figures docs/performance.md
records.

web_page.py [--page build-web/page] [--keys 100] [--idle 10] [--rounds 3] [--first-seconds]
"""

import argparse
import gzip
import os
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "frontends", "web"))
from browser import open_browser, serve  # noqa: E402

# Each draw's time, and the animation frame after it (when the browser
# shows it), beside each press's event time (a key on the canvas; a tap on
# the key bar, when the finger lifts and the button is pressed).
PROBE = """
window.probe = {keys: [], handled: [], draws: []};
const page = Module.appgenPage, draw = page.draw;
page.draw = function () {
    draw.apply(page, arguments);
    const entry = {drawn: performance.now(), shown: null};
    probe.draws.push(entry);
    requestAnimationFrame(() => { entry.shown = performance.now(); });
};
const pressed = e => { probe.keys.push(e.timeStamp); probe.handled.push(performance.now()); };
document.getElementById('canvas').addEventListener('keydown', pressed, true);
document.getElementById('keybar').addEventListener('pointerup', pressed, true);
"""

SETTLE = """
const done = arguments[arguments.length - 1];
appgen.keys('').then(() => requestAnimationFrame(() => requestAnimationFrame(() => done())));
"""

WAIT_SILENT = """
const done = arguments[arguments.length - 1];
const check = () => appgen.audioState() !== 'running' ? done() : setTimeout(check, 20);
check();
"""

# DevTools' "3G": 1.6 Mbit/s down, 750 kbit/s up, 150 ms round trip.
SLOW_LINK = {"offline": False, "latency": 150, "downloadThroughput": 1.6e6 / 8, "uploadThroughput": 750e3 / 8}
# A slow line: 400 kbit/s both ways, 400 ms round trip.
SLOWER_LINK = {"offline": False, "latency": 400, "downloadThroughput": 400e3 / 8, "uploadThroughput": 400e3 / 8}
LOOPBACK = {"offline": False, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1}


def browser_cpu_seconds(driver):
    """User and system CPU of every process under chromedriver (the browser)."""
    root = driver.service.process.pid
    children = {}
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/stat" % pid) as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            children.setdefault(int(fields[1]), []).append((int(pid), int(fields[11]) + int(fields[12])))
        except OSError:
            continue
    total, todo = 0, [root]
    while todo:
        for pid, ticks in children.get(todo.pop(), []):
            total += ticks
            todo.append(pid)
    return total / os.sysconf("SC_CLK_TCK")


def task_seconds(driver):
    metrics = driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
    return {m["name"]: m["value"] for m in metrics}["TaskDuration"]


def idle(driver, seconds):
    cpu, task = browser_cpu_seconds(driver), task_seconds(driver)
    time.sleep(seconds)
    return browser_cpu_seconds(driver) - cpu, task_seconds(driver) - task


def sizes(page):
    rows = {}
    for name in ["index.html", "appgen.js", "appgen.wasm", "appgen.html"]:
        with open(os.path.join(page, name), "rb") as file:
            data = file.read()
        rows[name] = (len(data), len(gzip.compress(data, 9)))
    return rows


def start_page(driver, url):
    """Visits `url`, gives the start gesture as soon as the page is there,
    and waits for the menu; the marks of the visit, in ms from the
    navigation's start."""
    driver.get(url)
    driver.find_element("id", "start").click()
    driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        const check = () => appgen.running() ? appgen.keys('').then(() => done()) : setTimeout(check, 5);
        check();""")
    return driver.execute_script("""
        const files = performance.getEntriesByType('resource')
            .filter(r => /appgen\\.(js|wasm)$/.test(r.name)).map(r => r.responseEnd);
        const navigation = performance.getEntriesByType('navigation')[0];
        const mark = name => performance.getEntriesByName(name)[0].startTime;
        return {page: navigation.responseEnd, files: Math.max(navigation.responseEnd, ...files),
                ready: mark('appgen-ready'), start: mark('appgen-start'), frame: mark('appgen-first-frame')};""")


def first_frames(driver, base):
    # Once before: the server compresses each file at its first request.
    for name in ["index.html", "appgen.html"]:
        driver.get(base + name)
    for link_name, link in [("loopback", LOOPBACK), ("1.6 Mbit/s, 150 ms", SLOW_LINK)]:
        driver.execute_cdp_cmd("Network.emulateNetworkConditions", link)
        for form, name in [("three files", "index.html"), ("one file", "appgen.html")]:
            driver.get("about:blank")
            driver.execute_cdp_cmd("Network.clearBrowserCache", {})
            marks = start_page(driver, base + name)
            # The driver's gesture comes late on loopback: the person's
            # wait, not the page's, is left out.
            late = max(0, marks["start"] - marks["ready"])
            print("first frame, %s, %s: page in %.0f ms, files in %.0f ms, module ready %.0f ms, start gesture "
                  "at %.0f ms, first frame %.0f ms; from the navigation, an immediate gesture: %.0f ms"
                  % (form, link_name, marks["page"], marks["files"], marks["ready"], marks["start"],
                     marks["frame"], marks["frame"] - late))
    driver.execute_cdp_cmd("Network.emulateNetworkConditions", LOOPBACK)


def slow_line(driver, bases):
    """The three files over the slow line, from each of `bases` (name, URL):
    served gzip, and plain as the simplest static server sends them."""
    driver.execute_cdp_cmd("Network.emulateNetworkConditions", SLOWER_LINK)
    for served, base in bases:
        driver.get("about:blank")
        driver.execute_cdp_cmd("Network.clearBrowserCache", {})
        marks = start_page(driver, base + "index.html")
        print("three files at 400 kbit/s, 400 ms, served %s: first screen %.0f ms, files in %.0f ms, module "
              "ready %.0f ms, first frame %.0f ms" % (served, marks["page"], marks["files"], marks["ready"],
                                                       marks["frame"]))
    driver.execute_cdp_cmd("Network.emulateNetworkConditions", LOOPBACK)


# After a navigation the browser works on for a moment whatever the page
# (its own start, and here the module's optimizing compile in the
# background): both tabs are measured after it.
SETTLE_SECONDS = 3


def idle_beside_blank(driver, url, seconds, rounds):
    ratios = []
    for round_number in range(rounds):
        driver.get("about:blank")
        time.sleep(SETTLE_SECONDS)
        blank_cpu, _ = idle(driver, seconds)
        start_page(driver, url)
        driver.execute_async_script(WAIT_SILENT)
        time.sleep(SETTLE_SECONDS)
        menu_cpu, menu_task = idle(driver, seconds)
        ratios.append((blank_cpu, menu_cpu))
        print("idle %.0f s, round %d: blank tab browser CPU %.3f s; the page at the menu %.3f s, its main "
              "thread busy %.3f s, audio %s" % (seconds, round_number + 1, blank_cpu, menu_cpu, menu_task,
                                                driver.execute_script("return appgen.audioState()")))
    blank = sum(b for b, _ in ratios)
    menu = sum(m for _, m in ratios)
    print("idle over %d rounds: blank tab %.3f s, the page at the menu %.3f s (%+.0f %%)"
          % (rounds, blank, menu, (menu / blank - 1) * 100 if blank else float("inf")))
    driver.execute_async_script("const done = arguments[arguments.length - 1];"
                                "appgen.keys('Enter').then(() => done())")
    form_cpu, form_task = idle(driver, seconds)
    print("form idle %.0f s (the cursor blinking): browser CPU %.3f s, page main thread busy %.3f s"
          % (seconds, form_cpu, form_task))
    driver.execute_async_script("const done = arguments[arguments.length - 1];"
                                "appgen.keys('Esc').then(() => done())")


def key_to_frame(driver, count, press, what):
    driver.execute_script(PROBE)
    samples = []
    for i in range(count):
        press(i % 2 == 0)
        driver.execute_async_script(SETTLE)
        probe = driver.execute_script("const p = probe; window.probe = {keys: [], handled: [], draws: []};"
                                      "return p;")
        if probe["keys"] and probe["draws"]:
            draw = probe["draws"][0]
            samples.append((draw["drawn"] - probe["keys"][0],
                            None if draw["shown"] is None else draw["shown"] - probe["keys"][0],
                            draw["drawn"] - probe["handled"][0]))
    drawn = sorted(d for d, _, _ in samples)
    shown = sorted(s for _, s, _ in samples if s is not None)
    handled = sorted(h for _, _, h in samples)
    print("%s to frame over %d: drawn after %.1f ms (median; 95th %.1f; from the page's handler %.1f), on "
          "screen with the next animation frame after %.1f ms (median; 95th %.1f)"
          % (what, len(samples), statistics.median(drawn), drawn[int(len(drawn) * 0.95)],
             statistics.median(handled), statistics.median(shown), shown[int(len(shown) * 0.95)]))


def desktop_keys(driver, count):
    def press(down):
        key = "ArrowDown" if down else "ArrowUp"
        for kind in ["rawKeyDown", "keyUp"]:
            driver.execute_cdp_cmd("Input.dispatchKeyEvent", {
                "type": kind, "key": key, "code": key, "windowsVirtualKeyCode": 40 if down else 38})
    key_to_frame(driver, count, press, "desktop, a key")


def phone_taps(driver, count):
    buttons = {label: driver.find_element("xpath", "//div[@id='keybar']/button[normalize-space()='%s']" % label)
               for label in ["\u2193", "\u2191"]}
    points = {}
    for label, button in buttons.items():
        box = button.rect
        points[label] = {"x": box["x"] + box["width"] / 2, "y": box["y"] + box["height"] / 2}

    def press(down):
        point = points["\u2193" if down else "\u2191"]
        driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [point]})
        driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
    key_to_frame(driver, count, press, "phone (390 x 844), a tap on the key bar")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", default="build-web/page")
    parser.add_argument("--keys", type=int, default=100)
    parser.add_argument("--idle", type=float, default=10)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--first-seconds", action="store_true", help="only the sizes and the first frames")
    args = parser.parse_args()

    rows = sizes(args.page)
    for name, (raw, packed) in rows.items():
        print("%-12s %8d bytes, %7d gzip" % (name, raw, packed))
    three = [rows[n] for n in ["index.html", "appgen.js", "appgen.wasm"]]
    print("%-12s %8d bytes, %7d gzip" % ("three files", sum(r[0] for r in three), sum(r[1] for r in three)))

    server = serve(args.page, compressed=True)
    plain = serve(args.page)
    base = "http://127.0.0.1:%d/" % server.server_address[1]
    bases = [("gzip", base), ("plain", "http://127.0.0.1:%d/" % plain.server_address[1])]
    try:
        with tempfile.TemporaryDirectory() as profile:
            driver = open_browser(profile, size=(1280, 800))
            try:
                driver.execute_cdp_cmd("Performance.enable", {})
                driver.execute_cdp_cmd("Network.enable", {})
                first_frames(driver, base)
                slow_line(driver, bases)
                if args.first_seconds:
                    return 0
                idle_beside_blank(driver, base + "index.html", args.idle, args.rounds)
                desktop_keys(driver, args.keys)
            finally:
                driver.quit()
        with tempfile.TemporaryDirectory() as profile:
            driver = open_browser(profile, phone=True)
            try:
                start_page(driver, base + "index.html")
                driver.execute_async_script(WAIT_SILENT)
                phone_taps(driver, args.keys)
            finally:
                driver.quit()
    finally:
        for each in [server, plain]:
            each.shutdown()
            each.server_close()


if __name__ == "__main__":
    sys.exit(main())
