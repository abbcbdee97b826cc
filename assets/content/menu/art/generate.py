#!/usr/bin/env python3
"""Writes the menu set's SVG pictures beside this script.

The game buttons share one shape in two looks (up and pressed) and the background scatters many shapes,
so they are generated rather than drawn by hand; edit this script and run it again, then rebuild. The
output is committed, so the build does not need Python. With --check nothing is written: the test suite
runs it so, and it fails naming every picture that is not what this script makes.
"""
import math
import os
import random
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
FONT = 'font-family="DejaVu Sans" font-weight="bold"'

# The blocks' candy colours: light, body, deep, rim.
CANDY = {
    "red": ("#ff8a92", "#ec3b4e", "#ca2d3f", "#8a1222"),
    "amber": ("#ffb25a", "#f5761a", "#d46012", "#983604"),
    "yellow": ("#fff7a8", "#f7d92c", "#d7b71d", "#9c7800"),
    "green": ("#a4f28e", "#46c94c", "#37ac3f", "#1b7526"),
    "teal": ("#86f5ee", "#1cc4c9", "#15a7af", "#08707e"),
    "blue": ("#95bdff", "#3f7cf0", "#3263d0", "#1a3596"),
    "purple": ("#d2a2ff", "#9b51e3", "#803ec5", "#4f1c8c"),
    "pink": ("#ffaede", "#f25cb6", "#d24498", "#97175f"),
}
# A locked level: the candy look drained to a cool slate, so that it reads as not yet open.
SLATE = ("#a3aad0", "#646e9e", "#50598a", "#262d5a")
GOLD = ("#fff1a0", "#ffd23a", "#e0a000", "#7a4e00")


# Where write() puts the pictures: beside this script, or a scratch folder for --check.
OUT = HERE


def write(name, body):
    with open(os.path.join(OUT, name), "w") as f:
        f.write(body)


def text(x, y, size, s, fill="#ffffff", shadow="#000000", shadow_opacity=0.45, drop=3, outline=None,
         anchor="middle", spacing=0):
    """White (or gold) letters with a soft dark drop shadow and an optional dark outline."""
    common = f'{FONT} font-size="{size}" text-anchor="{anchor}" letter-spacing="{spacing}"'
    out = (f'<text x="{x}" y="{y + drop}" {common} fill="{shadow}" fill-opacity="{shadow_opacity}" '
           f'stroke="{shadow}" stroke-opacity="{shadow_opacity}" stroke-width="{max(2, size // 10)}" '
           f'stroke-linejoin="round">{s}</text>\n')
    if outline:
        out += (f'<text x="{x}" y="{y}" {common} fill="none" stroke="{outline}" '
                f'stroke-width="{max(3, size // 8)}" stroke-linejoin="round">{s}</text>\n')
    out += f'<text x="{x}" y="{y}" {common} fill="{fill}">{s}</text>\n'
    return out


def defs_candy(prefix, c):
    light, body, deep, _ = c
    return f'''<linearGradient id="{prefix}body" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="{light}"/><stop offset="0.45" stop-color="{body}"/>
  <stop offset="1" stop-color="{deep}"/></linearGradient>
<radialGradient id="{prefix}glow" cx="0.5" cy="0.62" r="0.6">
  <stop offset="0" stop-color="#ffffff" stop-opacity="0.22"/>
  <stop offset="1" stop-color="#ffffff" stop-opacity="0"/></radialGradient>
<linearGradient id="{prefix}sheen" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="#ffffff" stop-opacity="0.75"/>
  <stop offset="1" stop-color="#ffffff" stop-opacity="0.05"/></linearGradient>
'''


def candy_tile(prefix, c, x, y, w, h, r):
    """A candy slab like the blocks: rim, lit body, glow and the sheen across the top."""
    rim = c[3]
    sheen_h = h * 0.3
    return f'''<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{r}" fill="{rim}"/>
<rect x="{x + 3}" y="{y + 2.5}" width="{w - 6}" height="{h - 5.5}" rx="{r - 2}" fill="url(#{prefix}body)"/>
<rect x="{x + 3}" y="{y + 2.5}" width="{w - 6}" height="{h - 5.5}" rx="{r - 2}" fill="url(#{prefix}glow)"/>
<path d="M{x + r * 0.6} {y + 6} H{x + w - r * 0.6} C{x + w - 5} {y + 6} {x + w - 5} {y + 10} {x + w - 6} {y + 13}
 C{x + w - 12} {y + sheen_h} {x + w * 0.7} {y + sheen_h + 4} {x + w / 2} {y + sheen_h + 4}
 C{x + w * 0.3} {y + sheen_h + 4} {x + 12} {y + sheen_h} {x + 6} {y + 13}
 C{x + 5} {y + 10} {x + 5} {y + 6} {x + r * 0.6} {y + 6} Z" fill="url(#{prefix}sheen)"/>
<ellipse cx="{x + 16}" cy="{y + 14}" rx="5" ry="3.2" fill="#ffffff" fill-opacity="0.9"
 transform="rotate(-30 {x + 16} {y + 14})"/>
'''


# Game buttons: 250 x 184, the face 238 x 158 standing on a darker lip; pressed, the face sinks onto it.
BW, BH = 250, 184
FACE_X, FACE_W, FACE_H, LIP = 6, 238, 158, 12


def padlock(cx, cy, s):
    """A gold padlock centred at (cx, cy), s units tall."""
    bw, bh = s * 0.8, s * 0.58
    bx, by = cx - bw / 2, cy - s / 2 + s * 0.42
    sw = s * 0.13
    return f'''<g>
<path d="M{cx - bw * 0.3} {by + 2} V{by - s * 0.12} A{bw * 0.3} {bw * 0.3} 0 0 1 {cx + bw * 0.3} {by - s * 0.12} V{by + 2}"
 fill="none" stroke="{GOLD[3]}" stroke-width="{sw + 4}" stroke-linecap="round"/>
<path d="M{cx - bw * 0.3} {by + 2} V{by - s * 0.12} A{bw * 0.3} {bw * 0.3} 0 0 1 {cx + bw * 0.3} {by - s * 0.12} V{by + 2}"
 fill="none" stroke="#ffe27a" stroke-width="{sw}" stroke-linecap="round"/>
<rect x="{bx}" y="{by}" width="{bw}" height="{bh}" rx="{s * 0.12}" fill="{GOLD[3]}"/>
<rect x="{bx + 2.5}" y="{by + 2.5}" width="{bw - 5}" height="{bh - 5}" rx="{s * 0.1}" fill="url(#lockbody)"/>
<rect x="{bx + 5}" y="{by + 4}" width="{bw - 10}" height="{bh * 0.28}" rx="{s * 0.06}" fill="#ffffff" fill-opacity="0.45"/>
<circle cx="{cx}" cy="{by + bh * 0.48}" r="{s * 0.075}" fill="{GOLD[3]}"/>
<rect x="{cx - s * 0.03}" y="{by + bh * 0.48}" width="{s * 0.06}" height="{bh * 0.3}" fill="{GOLD[3]}"/>
</g>
'''


def game_button(pressed, colour, content):
    sink = LIP - 2 if pressed else 0
    face_y = 4 + sink
    lip_y = 4 + LIP
    shade = ('<rect x="0" y="0" width="{w}" height="{h}" fill="#000" fill-opacity="0"/>').format(w=BW, h=BH)
    dim = ""
    if pressed:
        dim = (f'<rect x="{FACE_X}" y="{face_y}" width="{FACE_W}" height="{FACE_H}" rx="30" '
               f'fill="#0a1030" fill-opacity="0.18"/>\n')
    return f'''<svg xmlns="http://www.w3.org/2000/svg" width="{BW}" height="{BH}" viewBox="0 0 {BW} {BH}">
<defs>
{defs_candy("b", colour)}
<linearGradient id="lockbody" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="{GOLD[0]}"/><stop offset="0.5" stop-color="{GOLD[1]}"/>
  <stop offset="1" stop-color="{GOLD[2]}"/></linearGradient>
<filter id="soft" x="-20%" y="-20%" width="140%" height="140%"><feGaussianBlur stdDeviation="3"/></filter>
</defs>
{shade}
<rect x="{FACE_X + 6}" y="{lip_y + 10}" width="{FACE_W - 12}" height="{FACE_H - 6}" rx="30" fill="#000"
 fill-opacity="0.35" filter="url(#soft)"/>
<rect x="{FACE_X}" y="{lip_y}" width="{FACE_W}" height="{FACE_H}" rx="30" fill="{colour[3]}"/>
<rect x="{FACE_X}" y="{lip_y}" width="{FACE_W}" height="{FACE_H}" rx="30" fill="#000" fill-opacity="0.3"/>
<g transform="translate(0 {sink})">
{candy_tile("b", colour, FACE_X, 4, FACE_W, FACE_H, 30)}
{content}
</g>
{dim}</svg>
'''


def play_content():
    cx, cy = BW / 2, 64
    r = 36
    tri = f"M{cx - 12} {cy - 20} L{cx + 22} {cy} L{cx - 12} {cy + 20} Z"
    return f'''<circle cx="{cx}" cy="{cy + 3}" r="{r}" fill="{CANDY['green'][3]}" fill-opacity="0.5"/>
<circle cx="{cx}" cy="{cy}" r="{r}" fill="#ffffff"/>
<circle cx="{cx}" cy="{cy}" r="{r - 5}" fill="#ffffff" stroke="{CANDY['green'][0]}" stroke-width="3"/>
<path d="{tri}" fill="{CANDY['green'][2]}" stroke="{CANDY['green'][2]}" stroke-width="6" stroke-linejoin="round"/>
{text(BW / 2, 143, 44, "PLAY", shadow=CANDY['green'][3], shadow_opacity=0.8, spacing=2)}'''


def locked_content(level):
    return f'''{text(96, 64, 24, "LEVEL", fill="#ffe27a", shadow="#151b45", shadow_opacity=0.7, drop=2, spacing=1)}
{text(96, 138, 76, str(level), shadow="#151b45", shadow_opacity=0.6, drop=4)}
<circle cx="186" cy="92" r="38" fill="#151b45" fill-opacity="0.35"/>
{padlock(186, 90, 58)}'''


def buttons():
    write("play_up.svg", game_button(False, CANDY["green"], play_content()))
    write("play_down.svg", game_button(True, CANDY["green"], play_content()))
    for level in range(2, 7):
        write(f"level{level}_up.svg", game_button(False, SLATE, locked_content(level)))
        write(f"level{level}_down.svg", game_button(True, SLATE, locked_content(level)))


def background():
    """640 x 1136, drawn from the screen's bottom-left corner: the 960-high screen shows its lower part, so
    nothing in it may depend on where the top edge is."""
    w, h = 640, 1136
    rnd = random.Random(7)
    shapes = []
    colours = list(CANDY.values())
    for i in range(46):
        s = rnd.uniform(26, 70)
        x = rnd.uniform(-20, w - 20)
        y = rnd.uniform(-20, h - 20)
        # Keep the middle, where the board and the menu's buttons sit, quieter than the edges.
        edge = min(x, w - x - s) / (w / 2)
        opacity = 0.05 + 0.09 * max(0.0, 1.0 - edge * 2.2)
        c = colours[i % len(colours)][1]
        rot = rnd.uniform(-25, 25)
        shapes.append(f'<rect x="{x:.1f}" y="{y:.1f}" width="{s:.1f}" height="{s:.1f}" rx="{s * 0.22:.1f}" '
                      f'fill="{c}" fill-opacity="{opacity:.3f}" '
                      f'transform="rotate({rot:.1f} {x + s / 2:.1f} {y + s / 2:.1f})"/>')
    sparkles = []
    for _ in range(70):
        x = rnd.uniform(0, w)
        y = rnd.uniform(0, h)
        r = rnd.uniform(0.8, 2.2)
        sparkles.append(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{r:.1f}" fill="#ffffff" '
                        f'fill-opacity="{rnd.uniform(0.15, 0.5):.2f}"/>')
    for _ in range(7):
        x = rnd.uniform(30, w - 30)
        y = rnd.uniform(30, h - 30)
        s = rnd.uniform(5, 9)
        sparkles.append(f'<path d="M{x:.1f} {y - s:.1f} Q{x:.1f} {y:.1f} {x + s:.1f} {y:.1f} Q{x:.1f} {y:.1f} '
                        f'{x:.1f} {y + s:.1f} Q{x:.1f} {y:.1f} {x - s:.1f} {y:.1f} Q{x:.1f} {y:.1f} {x:.1f} '
                        f'{y - s:.1f} Z" fill="#fff6c8" fill-opacity="0.55"/>')
    write("bg.svg", f'''<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">
<!-- The background of every screen: deep navy to violet, a soft light where the board sits, faint
     floating candy blocks towards the edges and a few sparkles. Generated by generate.py. -->
<defs>
<linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="#2a1c66"/><stop offset="0.45" stop-color="#1b2470"/>
  <stop offset="1" stop-color="#0c1236"/></linearGradient>
<radialGradient id="light" cx="0.5" cy="0.56" r="0.62" gradientTransform="translate(0.5 0.56) scale(1 0.62) translate(-0.5 -0.56)">
  <stop offset="0" stop-color="#4a63d8" stop-opacity="0.42"/>
  <stop offset="0.6" stop-color="#3a4fc0" stop-opacity="0.12"/>
  <stop offset="1" stop-color="#3a4fc0" stop-opacity="0"/></radialGradient>
<linearGradient id="vignette" x1="0" y1="0" x2="1" y2="0">
  <stop offset="0" stop-color="#05081c" stop-opacity="0.45"/><stop offset="0.2" stop-color="#05081c" stop-opacity="0"/>
  <stop offset="0.8" stop-color="#05081c" stop-opacity="0"/><stop offset="1" stop-color="#05081c" stop-opacity="0.45"/>
</linearGradient>
</defs>
<rect width="{w}" height="{h}" fill="url(#sky)"/>
<rect width="{w}" height="{h}" fill="url(#light)"/>
{chr(10).join(shapes)}
{chr(10).join(sparkles)}
<rect width="{w}" height="{h}" fill="url(#vignette)"/>
</svg>
''')


def lamp():
    bulb = 44

    def bulb_svg(lit):
        if lit:
            stops = ('<stop offset="0" stop-color="#ffffff"/><stop offset="0.35" stop-color="#fff3a0"/>'
                     '<stop offset="0.75" stop-color="#ffc61a"/><stop offset="1" stop-color="#e08a00"/>')
            rim = "#8a5a00"
            spark = 0.95
        else:
            stops = ('<stop offset="0" stop-color="#8a7440"/><stop offset="0.6" stop-color="#5a4418"/>'
                     '<stop offset="1" stop-color="#3a2a0c"/>')
            rim = "#22170a"
            spark = 0.55
        return f'''<svg xmlns="http://www.w3.org/2000/svg" width="{bulb}" height="{bulb}" viewBox="0 0 {bulb} {bulb}">
<!-- The frame's lamp, {"lit" if lit else "resting"}: a round candy gem in a gold bezel. -->
<defs>
<radialGradient id="gem" cx="0.45" cy="0.42" r="0.6">{stops}</radialGradient>
<linearGradient id="bezel" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="#ffe58a"/><stop offset="0.5" stop-color="#d9a21a"/>
  <stop offset="1" stop-color="#8a5a00"/></linearGradient>
</defs>
<circle cx="22" cy="23" r="21" fill="#000" fill-opacity="0.35"/>
<circle cx="22" cy="22" r="21" fill="url(#bezel)"/>
<circle cx="22" cy="22" r="16.5" fill="{rim}"/>
<circle cx="22" cy="22" r="15" fill="url(#gem)"/>
<ellipse cx="17" cy="15" rx="6" ry="3.6" fill="#ffffff" fill-opacity="{spark}" transform="rotate(-30 17 15)"/>
<circle cx="28" cy="28" r="2" fill="#ffffff" fill-opacity="{spark * 0.5}"/>
</svg>
'''

    write("lamp_off.svg", bulb_svg(False))
    write("lamp_on.svg", bulb_svg(True))
    write("lamp_halo.svg", '''<svg xmlns="http://www.w3.org/2000/svg" width="84" height="84" viewBox="0 0 84 84">
<!-- The lit lamp's light, added over it and the frame round it. -->
<defs><radialGradient id="halo" cx="0.5" cy="0.5" r="0.5">
  <stop offset="0" stop-color="#fff6c0" stop-opacity="0.9"/><stop offset="0.3" stop-color="#ffd64a" stop-opacity="0.55"/>
  <stop offset="0.65" stop-color="#ffb000" stop-opacity="0.18"/><stop offset="1" stop-color="#ff9a00" stop-opacity="0"/>
</radialGradient></defs>
<circle cx="42" cy="42" r="42" fill="url(#halo)"/>
</svg>
''')


def spinner():
    """Eight candy balls in the blocks' colours round a ring, shrinking towards the tail: turned, it reads as
    a comet chasing round."""
    size = 120
    c = size / 2
    order = ["red", "amber", "yellow", "green", "teal", "blue", "purple", "pink"]
    parts = []
    defs = []
    for i, name in enumerate(order):
        # Clockwise on screen is the direction of travel, so the head leads clockwise.
        angle = math.radians(-90 + i * 45)
        x = c + 42 * math.cos(angle)
        y = c + 42 * math.sin(angle)
        r = 14 - i * 1.1
        light, body, deep, rim = CANDY[name]
        defs.append(f'<radialGradient id="g{i}" cx="0.4" cy="0.35" r="0.7"><stop offset="0" stop-color="{light}"/>'
                    f'<stop offset="0.55" stop-color="{body}"/><stop offset="1" stop-color="{deep}"/></radialGradient>')
        parts.append(f'<circle cx="{x:.2f}" cy="{y + 1.5:.2f}" r="{r + 1.5:.2f}" fill="#000" fill-opacity="0.3"/>'
                     f'<circle cx="{x:.2f}" cy="{y:.2f}" r="{r + 1.5:.2f}" fill="{rim}"/>'
                     f'<circle cx="{x:.2f}" cy="{y:.2f}" r="{r:.2f}" fill="url(#g{i})"/>'
                     f'<ellipse cx="{x - r * 0.35:.2f}" cy="{y - r * 0.42:.2f}" rx="{r * 0.42:.2f}" ry="{r * 0.26:.2f}" '
                     f'fill="#fff" fill-opacity="0.85" transform="rotate(-30 {x - r * 0.35:.2f} {y - r * 0.42:.2f})"/>')
    # Drawn tail first so that the head lies on top.
    parts.reverse()
    write("spinner.svg", f'''<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" viewBox="0 0 {size} {size}">
<!-- The loading spinner's ring; the sprite turns it. Generated by generate.py. -->
<defs>{"".join(defs)}</defs>
{chr(10).join(parts)}
</svg>
''')


def logo():
    w, h = 540, 250
    letters = "QUARVEL"
    order = ["red", "amber", "yellow", "green", "teal", "blue", "purple"]
    tile, gap = 66, 7
    left = (w - (len(letters) * tile + (len(letters) - 1) * gap)) / 2
    defs = []
    tiles = []
    for i, (ch, name) in enumerate(zip(letters, order)):
        defs.append(defs_candy(f"t{i}", CANDY[name]))
        x = left + i * (tile + gap)
        y = 62 + (-8 if i % 2 else 4)
        rot = [-6, 4, -3, 5, -4, 3, -6][i]
        cx, cy = x + tile / 2, y + tile / 2
        tiles.append(f'<g transform="rotate({rot} {cx} {cy})">'
                     f'<rect x="{x + 2}" y="{y + 6}" width="{tile - 4}" height="{tile}" rx="15" fill="#000" fill-opacity="0.35"/>'
                     f'{candy_tile(f"t{i}", CANDY[name], x, y, tile, tile, 15)}'
                     f'{text(cx, cy + 17, 48, ch, shadow=CANDY[name][3], shadow_opacity=0.8, drop=2)}</g>')
    write("logo.svg", f'''<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">
<!-- The boot logo: the game's name spelt in tumbling candy blocks over a soft light. Generated by
     generate.py. -->
<defs>{"".join(defs)}
<radialGradient id="light" cx="0.5" cy="0.45" r="0.5">
  <stop offset="0" stop-color="#7b8cff" stop-opacity="0.45"/><stop offset="1" stop-color="#7b8cff" stop-opacity="0"/>
</radialGradient></defs>
<ellipse cx="{w / 2}" cy="{h * 0.45}" rx="{w / 2}" ry="{h * 0.45}" fill="url(#light)"/>
{chr(10).join(tiles)}
{text(w / 2, 200, 30, "TAP · POP · PLAY", fill="#ffd23a", shadow="#0c1236", shadow_opacity=0.8, outline="#5a3200", spacing=3)}
</svg>
''')


def generate():
    buttons()
    background()
    lamp()
    spinner()
    logo()


def check():
    """0 when every committed picture is byte for byte what generate() makes, else 1 and what differs."""
    global OUT
    with tempfile.TemporaryDirectory() as scratch:
        OUT = scratch
        generate()
        stale = []
        for name in sorted(os.listdir(scratch)):
            committed = os.path.join(HERE, name)
            with open(os.path.join(scratch, name), "rb") as made:
                wanted = made.read()
            try:
                with open(committed, "rb") as f:
                    same = f.read() == wanted
            except FileNotFoundError:
                same = False
            if not same:
                stale.append(name)
    if not stale:
        print("menu art: every picture is what generate.py makes")
        return 0
    # Named from the repository's root, where the command to fix it is run.
    where = os.path.relpath(HERE, os.path.join(HERE, "..", "..", "..", ".."))
    for name in stale:
        print(f"{os.path.join(where, name)}: not what generate.py makes (missing, edited by hand, or the "
              "script changed since)")
    print(f"To fix: python3 {os.path.join(where, 'generate.py')} and commit the pictures it writes.")
    return 1


if __name__ == "__main__":
    if sys.argv[1:] == ["--check"]:
        sys.exit(check())
    if sys.argv[1:]:
        print(f"usage: {sys.argv[0]} [--check]", file=sys.stderr)
        sys.exit(2)
    generate()
