#!/usr/bin/env python3
"""Serves the browser build's site until stopped, and prints the address it listens on."""
import argparse
import functools
import http.server
import sys

TYPES = {
    ".wasm": "application/wasm",
    ".js": "text/javascript",
    ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".html": "text/html; charset=utf-8",
    ".png": "image/png",
}


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

    def end_headers(self):
        # Always asked again, so a new build is seen at once; the service worker keeps the offline copy.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        if self.server.verbose:
            super().log_message(format, *args)


def parse_listen(text):
    host, sep, port = text.rpartition(":")
    if not sep or not host or not port.isdigit() or int(port) > 65535:
        raise argparse.ArgumentTypeError(f"not ADDR:PORT: {text}")
    return host.strip("[]"), int(port)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--root", required=True, help="the site folder (build/web/site)")
    parser.add_argument("--listen", type=parse_listen, default=("127.0.0.1", 0),
                        help="ADDR:PORT, port 0 for any free one (default 127.0.0.1:0)")
    parser.add_argument("--verbose", action="store_true", help="log every request")
    options = parser.parse_args()
    handler = functools.partial(SiteHandler, directory=options.root)
    try:
        server = http.server.ThreadingHTTPServer(options.listen, handler)
    except OSError as error:
        sys.exit(f"sixdice-web: cannot listen on {options.listen[0]}:{options.listen[1]}: {error.strerror}")
    server.verbose = options.verbose
    host, port = server.server_address[:2]
    print(f"sixdice-web: serving http://{host}:{port}/ (Ctrl-C stops)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
