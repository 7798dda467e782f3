#!/usr/bin/env python3
"""Serves the deployable page (build/web/site by default) on this machine, as a static host
should: each file's brotli (.br) or gzip (.gz) copy when the browser accepts it, with its
Content-Encoding, the right types, and no caching of the service worker.

    python3 tools/serve_web.py [--port 8000] [--bind 127.0.0.1] [FOLDER]
"""
import argparse
import functools
import http.server
import os
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".webmanifest": "application/manifest+json", ".data": "application/octet-stream"}

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        accepted = self.headers.get("Accept-Encoding", "")
        for encoding, suffix in (("br", ".br"), ("gzip", ".gz")):
            if encoding in accepted and os.path.isfile(path + suffix) and os.path.isfile(path):
                self.encoding, self.original = encoding, path
                self.path = self.path.split("?", 1)[0].split("#", 1)[0] + suffix
                if self.path.endswith("/" + suffix):
                    self.path = self.path[: -len(suffix)] + "index.html" + suffix
                return super().send_head()
        self.encoding = None
        return super().send_head()

    def guess_type(self, path):
        if getattr(self, "encoding", None):
            return super().guess_type(self.original)
        return super().guess_type(path)

    def send_header(self, keyword, value):
        if keyword.lower() == "content-length":
            self.sent_length = int(value)
        super().send_header(keyword, value)

    def do_GET(self):
        # Each response's body size on a line of its own: what a visit downloads (the browser
        # test counts a first visit's bytes against the page's budget).
        self.sent_length = 0
        super().do_GET()
        print(f"serve_web: sent {self.sent_length} bytes for {self.path}", flush=True)

    def end_headers(self):
        if getattr(self, "encoding", None):
            self.send_header("Content-Encoding", self.encoding)
            self.send_header("Vary", "Accept-Encoding")
        if self.path.split("?")[0].endswith(("sw.js", "sw.js.br", "sw.js.gz")):
            self.send_header("Cache-Control", "no-cache")
        super().end_headers()


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("folder", nargs="?", default=str(ROOT / "build" / "web" / "site"))
    ap.add_argument("--port", type=int, default=8000)
    ap.add_argument("--bind", default="127.0.0.1")
    args = ap.parse_args()
    handler = functools.partial(Handler, directory=args.folder)
    with http.server.ThreadingHTTPServer((args.bind, args.port), handler) as server:
        print(f"serve_web: http://{args.bind}:{args.port}/ from {args.folder}", flush=True)
        server.serve_forever()


if __name__ == "__main__":
    main()
