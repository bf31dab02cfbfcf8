"""Debian's chromium, headless, through chromedriver (nothing downloads a
browser), and a static server for the page on 127.0.0.1: shared by the
page's test and its benchmark."""

import functools
import gzip
import http.server
import os
import threading

from selenium import webdriver
from selenium.webdriver.chrome.service import Service


class Quiet_Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class Gzip_Handler(Quiet_Handler):
    """Sends each file gzip-compressed to a browser that accepts it, as a
    web server set up for the page does."""

    extensions_map = dict(Quiet_Handler.extensions_map, **{".wasm": "application/wasm"})
    packed = {}  # (path, mtime) -> gzip, compressed once as a server's cache would

    def do_GET(self):
        path = self.translate_path(self.path)
        if not os.path.isfile(path) or "gzip" not in self.headers.get("Accept-Encoding", ""):
            return super().do_GET()
        key = (path, os.stat(path).st_mtime)
        if key not in self.packed:
            with open(path, "rb") as file:
                self.packed[key] = gzip.compress(file.read(), 9)
        body = self.packed[key]
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


def serve(directory, compressed=False):
    """Serves `directory` on a free port of 127.0.0.1, in a thread;
    `compressed`, each file gzip-compressed."""
    handler = functools.partial(Gzip_Handler if compressed else Quiet_Handler, directory=directory)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


# A phone: 390 x 844 CSS pixels at 3 device pixels each, a touch screen.
PHONE = {"deviceMetrics": {"width": 390, "height": 844, "pixelRatio": 3, "touch": True},
         "userAgent": "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) "
                      "Chrome/156.0 Mobile Safari/537.36"}


def open_browser(profile, downloads=None, logs=False, phone=False, size=(1000, 700)):
    """Headless chromium with the fresh profile directory `profile`;
    downloads land in `downloads` without asking. `phone` emulates PHONE."""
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
        options.add_experimental_option("mobileEmulation", PHONE)
    if logs:
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.set_script_timeout(60)
    return driver
