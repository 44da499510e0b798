#!/usr/bin/env python3
"""Serves a packed web build (tools/web_package.py) as a static host should: the brotli or
gzip copy the browser accepts, MIME types, hashed files cached for a year as immutable, the
page, manifest and service worker revalidated on every load, ETags answered with 304.

    web_serve.py DIST [HOST:PORT]     (default 127.0.0.1:8080; port 0 picks a free one)

Prints "serving http://HOST:PORT/" once it listens."""
import hashlib
import os
import re
import sys
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import unquote, urlsplit

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
    ".png": "image/png",
    ".ico": "image/x-icon",
}
HASHED = re.compile(r"\.[0-9a-f]{10}\.[a-z]+$")
IMMUTABLE = "public, max-age=31536000, immutable"


def accepted(header):
    """Codings the request accepts (q > 0), from an Accept-Encoding header."""
    out = set()
    for part in (header or "").split(","):
        fields = [f.strip() for f in part.split(";")]
        coding = fields[0].lower()
        q = 1.0
        for f in fields[1:]:
            if f.startswith("q="):
                try:
                    q = float(f[2:])
                except ValueError:
                    q = 0
        if coding and q > 0:
            out.add(coding)
    return out


class Handler(BaseHTTPRequestHandler):
    root = "."
    etags = {}  # path -> (mtime, size, etag)
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):  # quiet: the tests make hundreds of requests
        pass

    def etag(self, path):
        st = os.stat(path)
        key = (st.st_mtime_ns, st.st_size)
        hit = self.etags.get(path)
        if hit and hit[0] == key:
            return hit[1]
        with open(path, "rb") as f:
            tag = '"' + hashlib.sha256(f.read()).hexdigest()[:20] + '"'
        self.etags[path] = (key, tag)
        return tag

    def do_HEAD(self):
        self.answer(body=False)

    def do_GET(self):
        self.answer(body=True)

    def answer(self, body):
        name = unquote(urlsplit(self.path).path).lstrip("/") or "index.html"
        if name.endswith("/"):
            name += "index.html"
        full = os.path.realpath(os.path.join(self.root, name))
        ext = os.path.splitext(name)[1]
        if (not full.startswith(self.root + os.sep) or not os.path.isfile(full) or ext not in TYPES):
            self.send_error(404)
            return
        codings = accepted(self.headers.get("Accept-Encoding"))
        path, coding = full, None
        for c, suffix in (("br", ".br"), ("gzip", ".gz")):
            if c in codings and os.path.isfile(full + suffix):
                path, coding = full + suffix, c
                break
        tag = self.etag(path)
        self.send_response(304 if tag in [t.strip() for t in self.headers.get("If-None-Match", "").split(",")] else 200)
        self.send_header("Content-Type", TYPES[ext])
        self.send_header("Cache-Control", IMMUTABLE if HASHED.search(name) else "no-cache")
        self.send_header("ETag", tag)
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("X-Content-Type-Options", "nosniff")
        if coding:
            self.send_header("Content-Encoding", coding)
        if self._status == 304:
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        size = os.path.getsize(path)
        self.send_header("Content-Length", str(size))
        self.end_headers()
        if body:
            try:
                with open(path, "rb") as f:
                    while chunk := f.read(1 << 16):
                        self.wfile.write(chunk)
            except (BrokenPipeError, ConnectionResetError):
                self.close_connection = True  # the browser went away mid-file: nothing to say

    def send_response(self, code, message=None):
        self._status = code
        super().send_response(code, message)


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    Handler.root = os.path.realpath(sys.argv[1])
    addr = sys.argv[2] if len(sys.argv) == 3 else "127.0.0.1:8080"
    host, _, port = addr.rpartition(":")
    if not host:
        host, port = addr, "8080"
    server = ThreadingHTTPServer((host, int(port)), Handler)
    server.daemon_threads = True
    print(f"serving http://{host}:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
