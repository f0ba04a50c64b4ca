#!/usr/bin/env python3
"""Writes the service worker with the digest of the site's files, so each build caches afresh."""
import argparse
import hashlib
import os


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--template", required=True)
    parser.add_argument("--site", required=True)
    parser.add_argument("files", nargs="+")
    options = parser.parse_args()
    digest = hashlib.sha256()
    for name in options.files:
        with open(os.path.join(options.site, name), "rb") as f:
            digest.update(name.encode() + b"\0" + hashlib.sha256(f.read()).digest())
    with open(options.template) as f:
        worker = f.read().replace("@SITE_DIGEST@", digest.hexdigest()[:16])
    with open(os.path.join(options.site, "service-worker.js"), "w") as f:
        f.write(worker)


if __name__ == "__main__":
    main()
