#!/usr/bin/python3
"""Measures the web page (tools/build-web) in headless chromium: its
transfer size, the time from the files' arrival to the start-up's first
frame, the CPU of a page left at the menu, and a keystroke to the frame
that shows it. Prints the figures docs/performance.md records.

web_page.py [--page build-web/page] [--keys 100] [--idle 10]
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
# shows it), beside each key's event time.
PROBE = """
window.probe = {keys: [], draws: []};
const page = Module.appgenPage, draw = page.draw;
page.draw = function () {
    draw.apply(page, arguments);
    const entry = {drawn: performance.now(), shown: null};
    probe.draws.push(entry);
    requestAnimationFrame(() => { entry.shown = performance.now(); });
};
document.getElementById('canvas').addEventListener('keydown', e => probe.keys.push(e.timeStamp), true);
"""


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
    rows = []
    for name in ["index.html", "appgen.js", "appgen.wasm"]:
        with open(os.path.join(page, name), "rb") as file:
            data = file.read()
        rows.append((name, len(data), len(gzip.compress(data, 9))))
    return rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", default="build-web/page")
    parser.add_argument("--keys", type=int, default=100)
    parser.add_argument("--idle", type=float, default=10)
    args = parser.parse_args()

    rows = sizes(args.page)
    for name, raw, packed in rows:
        print("%-12s %8d bytes, %7d gzip" % (name, raw, packed))
    print("%-12s %8d bytes, %7d gzip" % ("page", sum(r[1] for r in rows), sum(r[2] for r in rows)))

    server = serve(args.page)
    with tempfile.TemporaryDirectory() as profile:
        driver = open_browser(profile)
        try:
            url = "http://127.0.0.1:%d/" % server.server_address[1]
            driver.execute_cdp_cmd("Performance.enable", {})
            driver.get("about:blank")
            blank_cpu, _ = idle(driver, args.idle)
            print("about:blank idle %.0f s: browser CPU %.3f s" % (args.idle, blank_cpu))

            driver.get(url + "index.html")
            driver.execute_async_script("""
                const done = arguments[arguments.length - 1];
                const check = () => window.appgen && performance.getEntriesByName('appgen-ready').length
                    ? done() : setTimeout(check, 5);
                check();""")
            driver.execute_script(PROBE)
            driver.find_element("id", "start").click()
            driver.execute_async_script("const done = arguments[arguments.length - 1];"
                                        "appgen.keys('').then(() => done())")
            times = driver.execute_script("""
                const files = performance.getEntriesByType('resource')
                    .filter(r => /appgen\\.(js|wasm)$/.test(r.name)).map(r => r.responseEnd);
                const mark = name => performance.getEntriesByName(name)[0].startTime;
                return {files: Math.max(...files), ready: mark('appgen-ready'), start: mark('appgen-start'),
                        frame: mark('appgen-first-frame')};""")
            print("files loaded at %.0f ms; program ready %.0f ms later; start gesture to the first frame "
                  "%.1f ms" % (times["files"], times["ready"] - times["files"], times["frame"] - times["start"]))
            print("files loaded to the first frame, the gesture's wait left out: %.0f ms"
                  % (times["ready"] - times["files"] + times["frame"] - times["start"]))

            menu_cpu, menu_task = idle(driver, args.idle)
            print("menu idle %.0f s: browser CPU %.3f s, page main thread busy %.3f s"
                  % (args.idle, menu_cpu, menu_task))

            driver.execute_async_script("const done = arguments[arguments.length - 1];"
                                        "appgen.keys('Enter').then(() => done())")
            form_cpu, form_task = idle(driver, args.idle)
            print("form idle %.0f s (the cursor blinking): browser CPU %.3f s, page main thread busy %.3f s"
                  % (args.idle, form_cpu, form_task))
            driver.execute_async_script("const done = arguments[arguments.length - 1];"
                                        "appgen.keys('Esc').then(() => done())")

            driver.execute_script("probe.keys = []; probe.draws = [];")
            canvas_keys = []
            for i in range(args.keys):
                key = "ArrowDown" if i % 2 == 0 else "ArrowUp"
                for kind in ["rawKeyDown", "keyUp"]:
                    driver.execute_cdp_cmd("Input.dispatchKeyEvent", {
                        "type": kind, "key": key, "code": key,
                        "windowsVirtualKeyCode": 40 if key == "ArrowDown" else 38})
                driver.execute_async_script("const done = arguments[arguments.length - 1];"
                                            "appgen.keys('').then(() => requestAnimationFrame(() => "
                                            "requestAnimationFrame(() => done())))")
                probe = driver.execute_script("const p = probe; window.probe = {keys: [], draws: []}; return p;")
                if probe["keys"] and probe["draws"]:
                    draw = probe["draws"][0]
                    canvas_keys.append((draw["drawn"] - probe["keys"][0], draw["shown"] - probe["keys"][0]))
            drawn = [d for d, _ in canvas_keys]
            shown = [s for _, s in canvas_keys if s is not None]
            print("key to frame over %d keys: drawn after %.1f ms (median; 95th %.1f), on screen with the "
                  "next animation frame after %.1f ms (median; 95th %.1f)"
                  % (len(canvas_keys), statistics.median(drawn), sorted(drawn)[int(len(drawn) * 0.95)],
                     statistics.median(shown), sorted(shown)[int(len(shown) * 0.95)]))
        finally:
            driver.quit()
            server.shutdown()


if __name__ == "__main__":
    sys.exit(main())
