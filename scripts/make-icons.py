#!/usr/bin/env python3
"""Draws the toolkit's icons as small SVG files, once per theme.

    python3 scripts/make-icons.py        # rewrites shared-res/icons/**.svg

Every icon is a handful of strokes on a 24 x 24 grid. The plain folder is for
the light (normal) theme; dark/ and green/ hold the same drawings in colours
that stand out on those themes' window backgrounds (#353535, #1e321e). The
output is committed, so building needs no Python; run this again after
changing a drawing or adding an icon, then list a new file in
shared-res/CMakeLists.txt.
"""

import pathlib

# (folder below icons/, stroke colour, accent colour) per theme.
THEMES = [
    ("", "#2b2b2b", "#c0392b"),
    ("dark", "#e8e8e8", "#ff8a7a"),
    ("green", "#c8ffc8", "#ffd27a"),
]

# Each drawing is SVG body text; {s} is the stroke colour, {a} the accent.
ICONS = {
    # Two sheets, the front one drawn over the back one.
    "copy.svg": """
  <rect x="8" y="8" width="12" height="13" rx="1.5"/>
  <path d="M16 8V4.5A1.5 1.5 0 0 0 14.5 3H5.5A1.5 1.5 0 0 0 4 4.5V15.5A1.5 1.5 0 0 0 5.5 17H8"/>""",
    # A bin with its lid and three ribs.
    "delete.svg": """
  <path d="M3.5 6H20.5"/>
  <path d="M9 6V3.5H15V6"/>
  <path d="M5.5 6L7 21H17L18.5 6"/>
  <path d="M10 10V17M14 10V17" stroke="{a}"/>""",
    # A separator line with a minus: "add one line to the log".
    "minus1.svg": """
  <path d="M3 12H21"/>
  <path d="M3 6H9M3 18H9" stroke-dasharray="2 2"/>
  <path d="M14 6H20" stroke="{a}"/>""",
    # Four corners pointing outwards: full screen.
    "expand.svg": """
  <path d="M3 9V3H9M15 3H21V9M21 15V21H15M9 21H3V15"/>
  <path d="M3 3L9 9M21 3L15 9M21 21L15 15M3 21L9 15" stroke="{a}"/>""",
    # A cog: a ring with eight teeth around a hub.
    "wheel.svg": """
  <circle cx="12" cy="12" r="6"/>
  <circle cx="12" cy="12" r="2" stroke="{a}"/>
  <path d="M12 2V6M12 18V22M2 12H6M18 12H22M4.9 4.9L7.8 7.8M16.2 16.2L19.1 19.1M4.9 19.1L7.8 16.2M16.2 7.8L19.1 4.9"/>""",
}

HEADER = (
    '<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24" '
    'fill="none" stroke="{s}" stroke-width="2" stroke-linecap="round" stroke-linejoin="round">'
)


def main():
    root = pathlib.Path(__file__).resolve().parent.parent / "shared-res" / "icons"
    for folder, stroke, accent in THEMES:
        target = root / folder if folder else root
        target.mkdir(parents=True, exist_ok=True)
        for name, body in ICONS.items():
            text = HEADER.format(s=stroke) + body.format(s=stroke, a=accent) + "\n</svg>\n"
            (target / name).write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main()
