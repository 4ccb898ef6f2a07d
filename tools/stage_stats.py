#!/usr/bin/env python3
"""Checks the stage models in assets/Stages/stages.json against their pictures and the scoring rules.

For every stage it measures the model answer stroke the way the game's line drawer does (length from
point to point, bounding box, correct-area hits at press, every drag point and release), prints the
figures with the margins left inside each range, and fails when a rule is broken: the answer must
solve its own stage with room to spare, a tap and a whole-picture scribble must not, every stroke in
"strokes_that_solve" must solve and every one in "strokes_that_fail" must not, and the files and
fields the game loads must be there. Standard library only.

    python3 tools/stage_stats.py                  # check, print a table, exit 1 on any error
    python3 tools/stage_stats.py --overlay /tmp/o # also write NNN_check.svg: before picture + area, line, guide, eyes
    python3 tools/stage_stats.py --path 7         # print stage 7's answer line as an SVG path "d"
    echo '[[600,700],[610,690]]' | python3 tools/stage_stats.py --score 22   # score one stroke on stage 22
"""

import argparse
import json
import math
import os
import sys
import xml.etree.ElementTree as ET

PICTURE = 1000.0           # pictures are 1000 x 1000 units; stroke units are picture units
CORRECT_RATE_BORDER = 0.8  # the stage flow's default threshold
MIN_SPACING, MAX_SPACING = 8.0, 20.0
LOW_MARGIN = 0.7           # Min must be at most 70% of the answer's value ...
HIGH_MARGIN = 1.3          # ... and Max at least 130% of it
WOBBLE = 60.0              # width/height Max must also leave this much room for a shaky hand
SHIFT = 20.0               # the answer moved this far in any direction must still solve
MAX_AREA_SHARE = 0.45      # the correct area must stay well short of the whole picture
CAPTION_MAX = 32
# The finger picture of a guide relative to its tip, picture units: x, y offset of its top-left corner
# and its size (the scene's 112 x 80 finger turned upright, tip near its top).
FINGER_REACH = (-40, -9, 80, 112)
REQUIRED = ("Id", "caption_before", "caption_after", "caption_before_ja", "caption_after_ja",
            "answer_area", "answer_line", "distance_range", "width_range", "height_range",
            "ink_color", "is_eraser_stage")


def repo_root():
    return os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def stem(stage_id):
    return f"{stage_id:03d}"


def in_area(point, area):
    """True when the point lies in the rect rotated clockwise by `rotation` degrees about its centre
    (the same shape as SVG's <rect ... transform="rotate(rotation cx cy)"> in y-down coordinates)."""
    cx = area["x"] + area["w"] / 2.0
    cy = area["y"] + area["h"] / 2.0
    a = math.radians(area.get("rotation", 0.0))
    dx, dy = point[0] - cx, point[1] - cy
    # Undo the rotation, then test against the axis-aligned rect.
    u = dx * math.cos(a) + dy * math.sin(a)
    v = -dx * math.sin(a) + dy * math.cos(a)
    return abs(u) <= area["w"] / 2.0 and abs(v) <= area["h"] / 2.0


def replay(points, area):
    """The measurements the line drawer makes for a stroke pressed at points[0], dragged through the
    rest and released at the last point: the release adds one point and one hit test, no length."""
    total = len(points) + 1
    hits = sum(1 for p in points if in_area(p, area)) + (1 if in_area(points[-1], area) else 0)
    distance = sum(math.dist(points[i], points[i + 1]) for i in range(len(points) - 1))
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return {"TotalCount": total, "CorrectCount": hits, "Distance": distance,
            "RectWidth": max(xs) - min(xs), "RectHeight": max(ys) - min(ys)}


def inner(rng, value):
    return rng["Min"] <= value <= rng["Max"]


def is_success(stage, result):
    rate = result["CorrectCount"] / float(result["TotalCount"]) if result["TotalCount"] else float("nan")
    return (rate >= CORRECT_RATE_BORDER
            and inner(stage["distance_range"], result["Distance"])
            and inner(stage["width_range"], result["RectWidth"])
            and inner(stage["height_range"], result["RectHeight"]))


def finger_reach(nav, steps=36):
    """Boxes (x0, y0, x1, y1) the finger picture covers as its tip goes round the guide's circle."""
    x0, y0, w, h = FINGER_REACH
    boxes = []
    for k in range(steps):
        a = 2 * math.pi * k / steps
        tx, ty = nav["x"] + nav["radius"] * math.cos(a), nav["y"] + nav["radius"] * math.sin(a)
        boxes.append((tx + x0, ty + y0, tx + x0 + w, ty + y0 + h))
    return boxes


def finger_covers_face(nav, face):
    """True when the finger would lie over a face's eye overlay (w wide, w / 2 high, centred)."""
    fx0, fx1 = face["x"] - face["w"] / 2, face["x"] + face["w"] / 2
    fy0, fy1 = face["y"] - face["w"] / 4, face["y"] + face["w"] / 4
    return any(bx0 < fx1 and fx0 < bx1 and by0 < fy1 and fy0 < by1 for bx0, by0, bx1, by1 in finger_reach(nav))


def verdict(stage, result):
    """Why a stroke does or does not solve the stage, in the success rule's order."""
    total = result["TotalCount"]
    rate = result["CorrectCount"] / float(total) if total else float("nan")
    if not rate >= CORRECT_RATE_BORDER:
        return f"correct rate {rate:.2f} is below {CORRECT_RATE_BORDER}"
    for key, field in (("distance_range", "Distance"), ("width_range", "RectWidth"), ("height_range", "RectHeight")):
        rng = stage[key]
        if not inner(rng, result[field]):
            return f"{key[:-6]} {result[field]:.0f} lies outside {rng['Min']}-{rng['Max']}"
    return "solves"


def describe(result):
    return (f"rate {result['CorrectCount']}/{result['TotalCount']}, length {result['Distance']:.0f}, "
            f"width {result['RectWidth']:.0f}, height {result['RectHeight']:.0f}")


def check_strokes(st, area, label, errors):
    """The stage's listed natural strokes must solve it and its listed wrong strokes must not."""
    counts = {}
    for key, must_solve in (("strokes_that_solve", True), ("strokes_that_fail", False)):
        strokes = st.get(key, [])
        if not isinstance(strokes, list):
            errors.append(f"{label}: {key} must be a list")
            continue
        counts[key] = len(strokes)
        for i, stroke in enumerate(strokes):
            name = stroke.get("name") if isinstance(stroke, dict) else None
            points = stroke.get("points") if isinstance(stroke, dict) else None
            if not isinstance(name, str) or not name.strip():
                errors.append(f"{label}: {key}[{i}] needs a name")
                continue
            if (not isinstance(points, list) or not points
                    or not all(isinstance(p, list) and len(p) == 2 and all(is_num(c) for c in p) for p in points)):
                errors.append(f"{label}: {key} \"{name}\" needs a list of [x, y] points")
                continue
            for j in range(len(points) - 1):
                gap = math.dist(points[j], points[j + 1])
                if not MIN_SPACING <= gap <= MAX_SPACING:
                    errors.append(f"{label}: {key} \"{name}\" points {j} and {j + 1} are {gap:.1f} apart, "
                                  f"want {MIN_SPACING:g}-{MAX_SPACING:g}")
                    break
            res = replay(points, area)
            why = verdict(st, res)
            if (why == "solves") != must_solve:
                errors.append(f"{label}: \"{name}\" " + (f"does not solve it: {why}" if must_solve else "solves it")
                              + f" ({describe(res)})")
    return counts


def whole_picture_scribble():
    """A zigzag from corner to corner over the whole picture: about 900 x 900 and ~8000 long."""
    pts = []
    for row in range(10):
        y = 50 + row * 100
        xs = (50, 950) if row % 2 == 0 else (950, 50)
        for k in range(0, 46):
            pts.append((xs[0] + (xs[1] - xs[0]) * k / 45.0, y))
    return pts


def check_svg(path, want_viewbox, errors, label):
    if not os.path.isfile(path):
        errors.append(f"{label}: missing {path}")
        return
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError as e:
        errors.append(f"{label}: {path} is not valid XML ({e})")
        return
    if not root.tag.endswith("svg"):
        errors.append(f"{label}: {path} has no <svg> root")
    elif " ".join(root.get("viewBox", "").replace(",", " ").split()) != want_viewbox:
        errors.append(f"{label}: {path} viewBox is '{root.get('viewBox')}', want '{want_viewbox}'")


def is_num(v):
    return isinstance(v, (int, float)) and not isinstance(v, bool) and math.isfinite(v)


def check_stage(st, assets, errors, warnings):
    sid = st.get("Id")
    label = f"stage {sid}"
    missing = [k for k in REQUIRED if k not in st]
    if missing:
        errors.append(f"{label}: missing fields {', '.join(missing)}")
        return None
    if not isinstance(sid, int) or isinstance(sid, bool) or sid <= 0:
        errors.append(f"{label}: Id must be a positive integer")
        return None

    for key in ("caption_before", "caption_after", "caption_before_ja", "caption_after_ja"):
        text = st[key]
        if not isinstance(text, str) or not text.strip():
            errors.append(f"{label}: {key} is empty")
        elif len(text) > CAPTION_MAX:
            errors.append(f"{label}: {key} has {len(text)} characters, at most {CAPTION_MAX}")

    area = st["answer_area"]
    if not all(is_num(area.get(k)) for k in ("x", "y", "w", "h")) or not is_num(area.get("rotation", 0)):
        errors.append(f"{label}: answer_area needs numbers x, y, w, h and rotation")
        return None
    if area["w"] <= 0 or area["h"] <= 0:
        errors.append(f"{label}: answer_area has no size")
        return None
    share = area["w"] * area["h"] / (PICTURE * PICTURE)
    if share > MAX_AREA_SHARE:
        errors.append(f"{label}: answer_area covers {share:.0%} of the picture, at most {MAX_AREA_SHARE:.0%}")

    line = st["answer_line"]
    if (not isinstance(line, list) or len(line) < 2
            or not all(isinstance(p, list) and len(p) == 2 and all(is_num(c) for c in p) for p in line)):
        errors.append(f"{label}: answer_line must be a list of at least two [x, y] points")
        return None
    for i in range(len(line) - 1):
        gap = math.dist(line[i], line[i + 1])
        if not MIN_SPACING <= gap <= MAX_SPACING:
            errors.append(f"{label}: answer_line points {i} and {i + 1} are {gap:.1f} apart, "
                          f"want {MIN_SPACING:g}-{MAX_SPACING:g}")
            break
    outside = [i for i, p in enumerate(line) if not in_area(p, area)]
    if outside:
        errors.append(f"{label}: answer_line points {outside[:6]} lie outside answer_area")

    ranges = {}
    for key in ("distance_range", "width_range", "height_range"):
        rng = st[key]
        if not isinstance(rng, dict) or not is_num(rng.get("Min")) or not is_num(rng.get("Max")):
            errors.append(f"{label}: {key} needs numbers Min and Max")
            return None
        if rng["Min"] < 0 or rng["Min"] > rng["Max"]:
            errors.append(f"{label}: {key} must have 0 <= Min <= Max")
        ranges[key] = rng
    if ranges["distance_range"]["Min"] <= 0:
        errors.append(f"{label}: distance_range.Min must be above 0 so that a tap does not solve")

    color = st["ink_color"]
    if not (isinstance(color, list) and len(color) == 4 and all(is_num(c) and 0 <= c <= 1 for c in color)):
        errors.append(f"{label}: ink_color must be four numbers 0-1 (RGBA)")
    if not isinstance(st["is_eraser_stage"], bool):
        errors.append(f"{label}: is_eraser_stage must be true or false")

    nav = st.get("nav")
    if nav is not None:
        if not all(is_num(nav.get(k)) for k in ("x", "y", "radius")) or nav["radius"] <= 0:
            errors.append(f"{label}: nav needs x, y and a positive radius")
        elif not (0 <= nav["x"] <= PICTURE and 0 <= nav["y"] <= PICTURE):
            errors.append(f"{label}: nav centre lies outside the picture")
    else:
        warnings.append(f"{label}: no finger guide (nav)")

    faces = st.get("faces", [])
    if not isinstance(faces, list):
        errors.append(f"{label}: faces must be a list")
        faces = []
    for i, fc in enumerate(faces):
        if not all(is_num(fc.get(k)) for k in ("x", "y", "w", "offset")) or fc["w"] <= 0:
            errors.append(f"{label}: faces[{i}] needs x, y, a positive w and offset")
        elif not (0 <= fc["x"] <= PICTURE and 0 <= fc["y"] <= PICTURE):
            errors.append(f"{label}: faces[{i}] lies outside the picture")

    if nav is not None and all(is_num(nav.get(k)) for k in ("x", "y", "radius")):
        for i, fc in enumerate(faces):
            if all(is_num(fc.get(k)) for k in ("x", "y", "w")) and finger_covers_face(nav, fc):
                errors.append(f"{label}: the finger guide's finger covers the eyes of faces[{i}]; "
                              f"move nav off the face")

    for foot in ("Before", "After"):
        check_svg(os.path.join(assets, "Stages", f"{stem(sid)}_{foot}.svg"), "0 0 1000 1000", errors, label)

    # The answer itself must solve, with margin on every range.
    res = replay(line, area)
    rate = res["CorrectCount"] / float(res["TotalCount"])
    if rate < 1.0:
        errors.append(f"{label}: the answer's correct rate is {rate:.2f}, want 1.00")
    values = {"distance_range": res["Distance"], "width_range": res["RectWidth"], "height_range": res["RectHeight"]}
    for key, v in values.items():
        rng = ranges[key]
        if not inner(rng, v):
            errors.append(f"{label}: the answer's {key[:-6]} {v:.0f} lies outside {rng['Min']}-{rng['Max']}")
            continue
        if st["is_eraser_stage"]:
            # An eraser stage's answer is a thorough rub and its minima demand thoroughness, so the
            # margins are proved by its listed rubs (see below) instead.
            continue
        if rng["Min"] > LOW_MARGIN * v:
            errors.append(f"{label}: {key}.Min {rng['Min']} is above {LOW_MARGIN:.0%} of the answer's {v:.0f}")
        if rng["Max"] < HIGH_MARGIN * v:
            errors.append(f"{label}: {key}.Max {rng['Max']} is below {HIGH_MARGIN:.0%} of the answer's {v:.0f}")
        if key != "distance_range" and rng["Max"] < v + WOBBLE:
            errors.append(f"{label}: {key}.Max {rng['Max']} leaves less than {WOBBLE:.0f} units for a wobble")
    if not is_success(st, res):
        errors.append(f"{label}: the answer stroke does not solve its own stage")

    for dx, dy in ((SHIFT, 0), (-SHIFT, 0), (0, SHIFT), (0, -SHIFT)):
        moved = [[p[0] + dx, p[1] + dy] for p in line]
        if not is_success(st, replay(moved, area)):
            errors.append(f"{label}: the answer moved by ({dx:+.0f}, {dy:+.0f}) no longer solves; widen answer_area")

    # What must not solve, even if every point were counted as a hit.
    tap = {"TotalCount": 2, "CorrectCount": 2, "Distance": 0.0, "RectWidth": 0.0, "RectHeight": 0.0}
    if is_success(st, tap):
        errors.append(f"{label}: a tap solves the stage")
    scribble = whole_picture_scribble()
    sres = replay(scribble, {"x": 0, "y": 0, "w": PICTURE, "h": PICTURE, "rotation": 0})
    if is_success(st, sres):
        errors.append(f"{label}: a scribble over the whole picture solves the stage")
    counts = check_strokes(st, area, label, errors)
    if st["is_eraser_stage"] and not (counts.get("strokes_that_solve") and counts.get("strokes_that_fail")):
        errors.append(f"{label}: an eraser stage lists thorough rubs in strokes_that_solve and lazy passes "
                      f"in strokes_that_fail")
    # Eraser stages need long thorough rubs; their area and the scribble checks keep scribbles out.
    if not st["is_eraser_stage"] and ranges["distance_range"]["Max"] >= 2500:
        errors.append(f"{label}: distance_range.Max must stay below 2500")
    if ranges["width_range"]["Max"] >= 800 and ranges["height_range"]["Max"] >= 800:
        errors.append(f"{label}: width_range.Max or height_range.Max must stay well below 900")

    return {"id": sid, "points": len(line), "eraser": st["is_eraser_stage"], "res": res, "ranges": ranges,
            "faces": len(faces), "share": share, "solve": counts.get("strokes_that_solve", 0),
            "fail": counts.get("strokes_that_fail", 0)}


def overlay_svg(st, assets):
    """The before picture with the correct area, the answer line, the finger guide and the eye overlays."""
    with open(os.path.join(assets, "Stages", f"{stem(st['Id'])}_Before.svg"), encoding="utf-8") as fh:
        text = fh.read()
    a = st["answer_area"]
    cx, cy = a["x"] + a["w"] / 2.0, a["y"] + a["h"] / 2.0
    d = "M" + " L".join(f"{p[0]} {p[1]}" for p in st["answer_line"])
    extra = [f'<rect x="{a["x"]}" y="{a["y"]}" width="{a["w"]}" height="{a["h"]}" fill="#00c00030" '
             f'stroke="#00a000" stroke-width="3" transform="rotate({a.get("rotation", 0)} {cx} {cy})"/>',
             f'<path d="{d}" fill="none" stroke="#e00000" stroke-width="4"/>']
    extra += [f'<circle cx="{p[0]}" cy="{p[1]}" r="4" fill="#e00000"/>' for p in st["answer_line"]]
    nav = st.get("nav")
    if nav:
        extra.append(f'<circle cx="{nav["x"]}" cy="{nav["y"]}" r="{nav["radius"]}" fill="none" '
                     f'stroke="#0030e0" stroke-width="3" stroke-dasharray="10 8"/>')
        # Where the finger picture reaches as its tip goes round the circle: it hangs below the tip.
        for bx0, by0, bx1, by1 in finger_reach(nav, 12):
            extra.append(f'<rect x="{bx0:.0f}" y="{by0:.0f}" width="{bx1 - bx0:.0f}" height="{by1 - by0:.0f}" '
                         f'fill="#0030e010"/>')
    faces = st.get("faces", [])
    if faces:
        with open(os.path.join(assets, "Stages", "faces", "eyes_open.svg"), encoding="utf-8") as fh:
            eyes = fh.read()
        body = eyes.split(">", 1)[1].rsplit("</svg>", 1)[0]
        for fc in faces:
            w = fc["w"]
            extra.append(f'<svg viewBox="0 0 200 100" x="{fc["x"] - w / 2}" y="{fc["y"] - w / 4}" '
                         f'width="{w}" height="{w / 2}">{body}</svg>')
    head, _, _ = text.rpartition("</svg>")
    return head + "\n".join(extra) + "\n</svg>\n"


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--assets", default=os.path.join(repo_root(), "assets"), help="the assets folder")
    ap.add_argument("--models", default=None, help="the models file (default ASSETS/Stages/stages.json)")
    ap.add_argument("--overlay", metavar="DIR", help="write NNN_check.svg pictures for a visual check")
    ap.add_argument("--path", type=int, metavar="ID", help="print the stage's answer line as an SVG path and stop")
    ap.add_argument("--score", type=int, metavar="ID",
                    help="read a stroke as a JSON list of [x, y] points from stdin, score it on the stage and stop")
    args = ap.parse_args(argv)
    models = args.models or os.path.join(args.assets, "Stages", "stages.json")

    try:
        with open(models, encoding="utf-8") as fh:
            doc = json.load(fh)
        stages = doc["stages"]
        if not isinstance(stages, list):
            raise ValueError("'stages' is not a list")
    except (OSError, ValueError, KeyError, TypeError) as e:
        print(f"error: cannot read {models}: {e}", file=sys.stderr)
        return 1

    if args.path is not None:
        for st in stages:
            if st.get("Id") == args.path:
                print("M" + " L".join(f"{p[0]} {p[1]}" for p in st["answer_line"]))
                return 0
        print(f"error: no stage {args.path}", file=sys.stderr)
        return 1

    if args.score is not None:
        for st in stages:
            if st.get("Id") == args.score:
                try:
                    points = json.load(sys.stdin)
                    res = replay(points, st["answer_area"])
                except (ValueError, TypeError, IndexError, KeyError) as e:
                    print(f"error: cannot score the stroke: {e}", file=sys.stderr)
                    return 1
                print(f"{describe(res)}: {verdict(st, res)}")
                return 0
        print(f"error: no stage {args.score}", file=sys.stderr)
        return 1

    errors, warnings, rows = [], [], []
    ids = [st.get("Id") for st in stages if isinstance(st, dict)]
    if len(ids) != len(stages):
        errors.append("every entry of 'stages' must be an object")
    if len(set(ids)) != len(ids):
        errors.append(f"stage ids repeat: {ids}")
    for st in stages:
        if isinstance(st, dict):
            row = check_stage(st, args.assets, errors, warnings)
            if row:
                rows.append(row)
    if any(st.get("faces") for st in stages if isinstance(st, dict)):
        for name in ("eyes_open", "eyes_closed"):
            check_svg(os.path.join(args.assets, "Stages", "faces", f"{name}.svg"), "0 0 200 100", errors, "faces")

    def cell(value, rng):
        return f"{value:6.0f} [{rng['Min']:>4}-{rng['Max']:<4}]"
    print(f"{'id':>4} {'kind':6} {'pts':>4} {'rate':>5}  {'length [range]':18} {'width [range]':18} "
          f"{'height [range]':18} {'area':>5} faces solve fail")
    for r in rows:
        res, rg = r["res"], r["ranges"]
        print(f"{r['id']:>4} {'eraser' if r['eraser'] else 'pen':6} {r['points']:>4} "
              f"{res['CorrectCount'] / res['TotalCount']:5.2f}  {cell(res['Distance'], rg['distance_range']):18} "
              f"{cell(res['RectWidth'], rg['width_range']):18} {cell(res['RectHeight'], rg['height_range']):18} "
              f"{r['share']:5.0%} {r['faces']:>5} {r['solve']:>5} {r['fail']:>4}")
    print(f"{len(rows)} stages, {sum(1 for r in rows if r['eraser'])} eraser stages, "
          f"{sum(1 for r in rows if r['faces'])} with blinking faces")

    if args.overlay and rows:
        os.makedirs(args.overlay, exist_ok=True)
        for st in stages:
            try:
                out = os.path.join(args.overlay, f"{stem(st['Id'])}_check.svg")
                with open(out, "w", encoding="utf-8") as fh:
                    fh.write(overlay_svg(st, args.assets))
            except (OSError, KeyError, TypeError, ValueError) as e:
                errors.append(f"stage {st.get('Id')}: cannot write overlay ({e})")
        print(f"overlays written to {args.overlay}")

    for w in warnings:
        print(f"warning: {w}")
    for e in errors:
        print(f"error: {e}", file=sys.stderr)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
