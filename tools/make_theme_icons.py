#!/usr/bin/env python3
"""Draws the desktop's icons for the hicolor theme from the program's icon file.

    make_theme_icons.py ICON.ico FOLDER

Writes FOLDER/SIDExSIDE/apps/wyreno.png for each side that launchers, docks
and software centres ask for. The icon's 32 x 32 picture is enlarged by the
largest whole number of pixels that fits and centred on a transparent
ground, so that every size is as sharp as the program's own icon, never
blurred by resampling.
"""
import os
import sys

from make_web_icons import draw, png, read_icon

ICON_NAME = "wyreno.png"
SIDES = (32, 48, 64, 96, 128, 256, 512)


def main():
    if len(sys.argv) != 3:
        print("usage: make_theme_icons.py ICON.ico FOLDER", file=sys.stderr)
        return 2
    picture = read_icon(sys.argv[1])
    for side in SIDES:
        folder = os.path.join(sys.argv[2], f"{side}x{side}", "apps")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, ICON_NAME), "wb") as target:
            target.write(png(draw(picture, side, side // len(picture), None)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
