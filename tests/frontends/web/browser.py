"""Debian's chromium, headless, through chromedriver (nothing downloads a
browser), and a static server for the page on 127.0.0.1: shared by the
page's test and its benchmark."""

import functools
import http.server
import importlib.machinery
import json
import os
import threading
import time
import types

from selenium import webdriver
from selenium.webdriver.chrome.service import Service


class Quiet_Handler(http.server.SimpleHTTPRequestHandler):
    delay = {}  # path -> seconds before it is answered, as a slow line would

    def log_message(self, *args):
        pass

    def do_GET(self):
        time.sleep(self.delay.get(self.path, 0))
        super().do_GET()


# The page's own server (tools/serve-web): each file gzip-compressed.
_loader = importlib.machinery.SourceFileLoader(
    "serve_web", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools", "serve-web"))
serve_web = types.ModuleType(_loader.name)
_loader.exec_module(serve_web)


class Gzip_Handler(serve_web.Gzip_Handler):
    """Sends each file gzip-compressed to a browser that accepts it, as a
    web server set up for the page does."""

    delay = {}

    def log_message(self, *args):
        pass

    def do_GET(self):
        time.sleep(self.delay.get(self.path, 0))
        super().do_GET()


def serve(directory, compressed=False, delay=None):
    """Serves `directory` on a free port of 127.0.0.1, in a thread;
    `compressed`, each file gzip-compressed; `delay`, seconds to wait
    before answering a path."""
    base = Gzip_Handler if compressed else Quiet_Handler
    handler = functools.partial(type("Handler", (base,), {"delay": delay or {}}), directory=directory)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


# A phone: 390 x 844 CSS pixels at 3 device pixels each, a touch screen.
PHONE = {"deviceMetrics": {"width": 390, "height": 844, "pixelRatio": 3, "touch": True},
         "userAgent": "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) "
                      "Chrome/156.0 Mobile Safari/537.36"}


def open_browser(profile, downloads=None, logs=False, phone=False, size=(1000, 700), wait_for_load=True):
    """Headless chromium with the fresh profile directory `profile`;
    downloads land in `downloads` without asking. `phone` emulates PHONE,
    or PHONE at another (width, height). Without `wait_for_load` a visit
    returns as soon as it starts, not once the page is loaded."""
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for arg in ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile,
                "--window-size=%d,%d" % size]:
        options.add_argument(arg)
    # Chromium's sandbox refuses to run as root.
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    if downloads:
        options.add_experimental_option("prefs", {
            "download.default_directory": downloads,
            "download.prompt_for_download": False,
            "profile.default_content_setting_values.automatic_downloads": 1,
        })
    if phone:
        emulated = json.loads(json.dumps(PHONE))
        if isinstance(phone, tuple):
            emulated["deviceMetrics"]["width"], emulated["deviceMetrics"]["height"] = phone
        options.add_experimental_option("mobileEmulation", emulated)
    if not wait_for_load:
        options.page_load_strategy = "none"
    if logs:
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.set_script_timeout(60)
    return driver
