#!/usr/bin/env python3
"""Makes the one-file form of the page: index.html with appgen.js inline and
appgen.wasm embedded in it (base64), so that the single appgen.html works
opened from disk, sent as an attachment or put in a file area. Writes the
module's size into appgen.js first, for its progress.

one_file_page.py PAGE_DIR
"""

import base64
import os
import sys

LOADER = '<script src="appgen.js" onerror="appgenNotLoaded()"></script>'
PRELOAD = '<link rel="preload" href="appgen.wasm" as="fetch" type="application/wasm" crossorigin="anonymous">\n'
SIZE_MARK = "@APPGEN_WASM_BYTES@"


def main():
    page = sys.argv[1]
    with open(os.path.join(page, "index.html"), encoding="utf-8") as file:
        html = file.read()
    with open(os.path.join(page, "appgen.js"), encoding="utf-8") as file:
        script = file.read()
    with open(os.path.join(page, "appgen.wasm"), "rb") as file:
        module = file.read()
    wasm = base64.b64encode(module).decode("ascii")
    # The loader says how much of the module has come, of its whole size.
    if SIZE_MARK in script:
        script = script.replace(SIZE_MARK, str(len(module)))
        with open(os.path.join(page, "appgen.js.tmp"), "w", encoding="utf-8") as file:
            file.write(script)
        os.replace(os.path.join(page, "appgen.js.tmp"), os.path.join(page, "appgen.js"))
    if html.count(LOADER) != 1:
        sys.exit("one_file_page.py: index.html does not load appgen.js as expected")
    # Inside a script element only "</script" would end it early.
    script = script.replace("</script", "<\\/script")
    inline = '<script>var appgenWasm = "%s";</script>\n<script>%s</script>' % (wasm, script)
    out = os.path.join(page, "appgen.html")
    # Nothing to fetch beside the one file.
    with open(out + ".tmp", "w", encoding="utf-8") as file:
        file.write(html.replace(PRELOAD, "").replace(LOADER, inline))
    os.replace(out + ".tmp", out)


if __name__ == "__main__":
    main()
