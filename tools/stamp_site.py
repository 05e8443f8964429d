#!/usr/bin/env python3
"""Names one build of the site and writes the files that carry its name.

    stamp_site.py SITE PAGE WORKER FILE...

FILE... are the site's files (paths inside SITE) that the service worker
keeps for offline use. A FILE given as NAME=SOURCE is a source of the site
(the page's script or style sheet), written to SITE/NAME without its
comments first. The build's name is a hash of all of them and of the two
templates, so any change anywhere gives a new name. Written into SITE:

    index.html  PAGE with @BUILD@ replaced by the name
    sw.js       WORKER with @BUILD@ replaced by the name and @FILES@ by the
                kept files (index.html among them) with their SHA-256

Scripts go out without the lines that hold only a // comment, and style
sheets without the /* */ comments on lines of their own: they are for
whoever reads the sources and would only lengthen every first visit. The
scripts have no string that spans lines, where such a line would be text,
and the style sheets no "/*" inside a string.

Only the Python standard library is used.
"""
import hashlib
import json
import os
import re
import sys

BUILD_MARK = "@BUILD@"
FILES_MARK = "@FILES@"
NAME_LENGTH = 16  # hex digits of the hash: plenty to tell builds apart


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def without_comment_lines(text):
    return "".join(line for line in text.splitlines(keepends=True) if not line.lstrip().startswith("//"))


def without_css_comments(text):
    """Drops the comments that stand on lines of their own."""
    return re.sub(r"^[ \t]*/\*.*?\*/[ \t]*\n", "", text, flags=re.DOTALL | re.MULTILINE)


def write_source(site, name, source_path):
    """Writes a source of the site into it without its comments."""
    with open(source_path, encoding="utf-8") as source:
        text = source.read()
    text = without_css_comments(text) if name.endswith(".css") else without_comment_lines(text)
    with open(os.path.join(site, name), "w", encoding="utf-8") as target:
        target.write(text)
    return name


def main():
    if len(sys.argv) < 4:
        print("usage: stamp_site.py SITE PAGE WORKER FILE...", file=sys.stderr)
        return 2
    site, page_path, worker_path = sys.argv[1], sys.argv[2], sys.argv[3]
    names = [write_source(site, *name.split("=", 1)) if "=" in name else name for name in sys.argv[4:]]
    with open(page_path, encoding="utf-8") as source:
        page = without_comment_lines(source.read())
    with open(worker_path, encoding="utf-8") as source:
        worker = without_comment_lines(source.read())
    if BUILD_MARK not in page or BUILD_MARK not in worker or FILES_MARK not in worker:
        print("stamp_site.py: a template lacks its marks", file=sys.stderr)
        return 1

    digests = {}
    for name in sorted(names):
        with open(os.path.join(site, name), "rb") as source:
            digests[name] = sha256(source.read())
    whole = hashlib.sha256()
    for name, digest in [*digests.items(), ("page", sha256(page.encode())),
                         ("worker", sha256(worker.encode()))]:
        whole.update(f"{name}\0{digest}\n".encode())
    build = whole.hexdigest()[:NAME_LENGTH]

    stamped_page = page.replace(BUILD_MARK, build).encode()
    digests["index.html"] = sha256(stamped_page)
    files = json.dumps(dict(sorted(digests.items())), indent=2)
    stamped_worker = worker.replace(BUILD_MARK, build).replace(FILES_MARK, files).encode()
    for name, data in (("index.html", stamped_page), ("sw.js", stamped_worker)):
        with open(os.path.join(site, name), "wb") as target:
            target.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
