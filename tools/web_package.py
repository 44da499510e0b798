#!/usr/bin/env python3
"""Packs the web build as a static site.

    web_package.py BUILD_OUT PAGE_DIR DIST

BUILD_OUT holds the compiler's swish.js, swish.wasm and swish.data; PAGE_DIR the page and
service worker templates (src/platform/web). DIST is written afresh: every file that may be
cached for good is named by its content hash (swish.1a2b3c4d5e.wasm), the page, manifest and
service worker keep their names (a host serves them with no-cache), and each file that
compresses gets a brotli (.br) and a gzip (.gz) copy beside it."""
import gzip
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import web_icons  # noqa: E402

THEME = "#0b1020"
COMPRESS = (".html", ".js", ".wasm", ".data", ".webmanifest", ".json", ".ico")
MIN_GAIN = 0.9  # a compressed copy is kept only when it is at most this share of the file


def content_hash(data):
    return hashlib.sha256(data).hexdigest()[:10]


def hashed_name(name, data):
    stem, ext = os.path.splitext(name)
    return f"{stem}.{content_hash(data)}{ext}"


def write(dist, name, data):
    with open(os.path.join(dist, name), "wb") as f:
        f.write(data)


def compress(dist, name):
    path = os.path.join(dist, name)
    with open(path, "rb") as f:
        data = f.read()
    # Fixed header time and no name: the same build gives the same bytes.
    gz = gzip.compress(data, compresslevel=9, mtime=0)
    if len(gz) <= len(data) * MIN_GAIN:
        write(dist, name + ".gz", gz)
    br = subprocess.run(["brotli", "-c", "-q", "11", path], check=True, capture_output=True).stdout
    if len(br) <= len(data) * MIN_GAIN:
        write(dist, name + ".br", br)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    out, page_dir, dist = sys.argv[1:]
    if os.path.isdir(dist):
        shutil.rmtree(dist)
    os.makedirs(dist)

    files, sizes = {}, {}
    for name in ("swish.js", "swish.wasm", "swish.data"):
        with open(os.path.join(out, name), "rb") as f:
            data = f.read()
        files[name] = hashed_name(name, data)
        sizes[name] = len(data)
        write(dist, files[name], data)

    icons = {name: web_icons.draw(*how) for name, how in web_icons.ICONS.items()}
    icons["favicon.ico"] = web_icons.ico(icons["favicon-32.png"], 32)
    for name, data in icons.items():
        if name == "favicon.ico":  # browsers ask for it by this name
            write(dist, name, data)
            continue
        files[name] = hashed_name(name, data)
        write(dist, files[name], data)

    manifest = {
        "name": "Swish",
        "short_name": "Swish",
        "description": "Swipe the ball into the hoop before the clock runs out.",
        "id": "./",
        "start_url": "./",
        "scope": "./",
        "display": "fullscreen",
        "display_override": ["fullscreen", "standalone"],
        "orientation": "any",
        "theme_color": THEME,
        "background_color": THEME,
        "categories": ["games", "sports"],
        "icons": [
            {"src": files["icon-192.png"], "sizes": "192x192", "type": "image/png", "purpose": "any"},
            {"src": files["icon-512.png"], "sizes": "512x512", "type": "image/png", "purpose": "any"},
            {"src": files["icon-maskable-512.png"], "sizes": "512x512", "type": "image/png", "purpose": "maskable"},
        ],
    }
    write(dist, "manifest.webmanifest", json.dumps(manifest, indent=1).encode())

    with open(os.path.join(page_dir, "index.html"), encoding="utf-8") as f:
        page = f.read()
    build = {"files": {k: files[k] for k in ("swish.js", "swish.wasm", "swish.data")}, "sizes": sizes}
    page = page.replace("@build@", json.dumps(build, sort_keys=True))
    for name, hashed in files.items():
        page = page.replace(f"@{name}@", hashed)
    left = re.findall(r"@[\w.-]+@", page)
    if left:
        sys.exit(f"web_package: the page names files the build has not: {left}")
    write(dist, "index.html", page.encode())

    precache = ["./", "manifest.webmanifest", "favicon.ico"] + sorted(files.values())
    version = content_hash("\n".join([page] + sorted(files.values())).encode())
    with open(os.path.join(page_dir, "sw.js"), encoding="utf-8") as f:
        sw = f.read()
    sw = sw.replace("@version@", version).replace("@precache@", json.dumps(precache))
    write(dist, "sw.js", sw.encode())

    for name in sorted(os.listdir(dist)):
        if name.endswith(COMPRESS):
            compress(dist, name)


if __name__ == "__main__":
    main()
