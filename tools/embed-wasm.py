#!/usr/bin/env python3
"""Writes a script that carries a .wasm file as base64 text, for a page opened
from disk (file://), where the browser allows scripts but no fetch.

    embed-wasm.py WASM SCRIPT   (the script sets window.wyrenoWasm)
"""
import base64
import sys


def main():
    wasm, script = sys.argv[1:3]
    with open(wasm, "rb") as source:
        text = base64.b64encode(source.read()).decode("ascii")
    with open(script, "w", encoding="ascii") as target:
        target.write(f'window.wyrenoWasm = "{text}";\n')


if __name__ == "__main__":
    main()
