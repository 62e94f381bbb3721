#!/usr/bin/env python3
"""Serves the web build (build-web/) as a static site and prints its address.

Only the files at the top of the folder are served (the site: index.html, .js, .wasm, .data,
the icons, the manifest and the service worker), never the build tree under it, and nothing is
listed. Port 0 picks a free port. A browser runs the service worker (offline play) only on a
secure origin: this machine's own address, or HTTPS.

usage: serve.py DIR [--host HOST] [--port PORT]
"""
import argparse
import http.server
import os
import socket
import sys
import urllib.parse


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".data": "application/octet-stream",
        ".js": "text/javascript",
        ".webmanifest": "application/manifest+json",
        ".png": "image/png",
    }

    def send_head(self):
        path = urllib.parse.urlsplit(self.path).path
        name = "index.html" if path == "/" else path.lstrip("/")
        if "/" in name or name.startswith(".") or not os.path.isfile(
            os.path.join(self.directory, name)
        ):
            self.send_error(404)
            return None
        return super().send_head()

    def end_headers(self):
        # A rebuilt game must never meet an old .wasm from the cache.
        self.send_header("Cache-Control", "no-cache")
        # An isolated page gets fine-grained timers (the frame timings of web/bench.mjs).
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        super().end_headers()

    def log_message(self, format, *args):
        pass


def main():
    parser = argparse.ArgumentParser(description="Serve the web build.")
    parser.add_argument("dir")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.dir, "index.html")):
        sys.exit(f"serve.py: no index.html in {args.dir}: build it with scripts/build_web.sh")

    handler = lambda *a, **k: SiteHandler(*a, directory=args.dir, **k)
    server = http.server.ThreadingHTTPServer((args.host, args.port), handler)
    port = server.server_address[1]
    hosts = [args.host]
    if args.host in ("0.0.0.0", ""):
        # The addresses other machines on the network may reach this one at.
        try:
            infos = socket.getaddrinfo(socket.gethostname(), None, socket.AF_INET)
            hosts = sorted({i[4][0] for i in infos if not i[4][0].startswith("127.")})
        except OSError:
            hosts = []
        hosts = hosts or [socket.gethostname()]
    for host in hosts:
        print(f"Serving the game on http://{host}:{port}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
