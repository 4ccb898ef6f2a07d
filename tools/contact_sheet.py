#!/usr/bin/env python3
"""Builds one contact-sheet image of the first levels of a fresh game, so a reader sees every stage at once.

For each level it plays the game headless at 540 x 960 on a fresh data directory (consent given, the
level before it cleared) and takes three screenshots: the stage as it opens, mid-fade after a wrong
stroke (the stage's shortest listed wrong stroke of more than one point, else a line along the
picture's top), and after the answer stroke with the celebration under way (before a present or rating panel covers it). The thumbnails are laid out in a
grid, three per stage under a "Day N · stage id" label, and rendered to one PNG with rsvg-convert.
Standard library only, plus the game and rsvg-convert (Debian package librsvg2-bin).

    python3 tools/contact_sheet.py --game build/dev/doodlemere --out docs/stages_contact_sheet.png
    python3 tools/contact_sheet.py --game build/dev/doodlemere --levels 16 --keep /tmp/shots
"""

import argparse
import base64
import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

WIDTH, HEIGHT = 540, 960
FPS = 60
REFERENCE = (1080.0, 1920.0)        # the stage canvas' reference layout
PICTURE_CENTRE = (540.0, 1000.0)    # the picture card's centre on it, y up
PICTURE = 1000.0
SETTLE = 0.6                        # seconds after the scene starts before the first screenshot
MID_FADE = 0.12                     # seconds after a wrong stroke's release: the ghost is half gone
CELEBRATION = 0.75                  # seconds after the answer: after picture and caption, before any panel
THUMB_SCALE = 0.25
GAP, LABEL = 10, 30
STAGES_PER_ROW = 5


def repo_root():
    return os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def to_screen(point):
    """A picture point (units, y down) in the script's normalised screen coordinates (0-1, y down)."""
    left = PICTURE_CENTRE[0] - PICTURE / 2
    top = PICTURE_CENTRE[1] + PICTURE / 2
    wx, wy = left + point[0], top - point[1]
    return [round(wx / REFERENCE[0], 5), round(1 - wy / REFERENCE[1], 5)]


def built_in_stage_ids(source):
    """The level order of a fresh game: the built-in StageIdList, read from its source."""
    text = open(os.path.join(source, "src", "config", "remote_config_data_store.cpp"), encoding="utf-8").read()
    body = text[text.index("BuiltInStageIdList()"):]
    body = body[:body.index("return ids;")]
    ids = []
    for m in re.finditer(r"range\((\d+),\s*(\d+)\)|for \(int id : \{([\d,\s]+)\}\)", body):
        if m.group(1):
            ids += list(range(int(m.group(1)), int(m.group(2)) + 1))
        else:
            ids += [int(x) for x in m.group(3).replace(" ", "").split(",") if x]
    return ids


def wrong_stroke(stage):
    """The shortest listed wrong stroke that is more than a tap (usually the shape in a wrong place,
    which reads better on a thumbnail than a scribble), else a line along the picture's top."""
    strokes = [s["points"] for s in stage.get("strokes_that_fail", []) if len(s.get("points", [])) > 1]
    if strokes:
        return min(strokes, key=len)
    return [[100 + 14 * i, 60] for i in range(40)]


def shoot_level(game, level, stage, work, assets):
    """Runs one level and returns the three screenshot paths (before, wrong stroke, after)."""
    data = os.path.join(work, f"data{level}")
    os.makedirs(data, exist_ok=True)
    env = dict(os.environ)
    if assets:
        env["DOODLEMERE_ASSETS"] = assets
    for key, value in (("GDPR_OK", "0"), ("ClearedLevel", str(level - 1))):
        subprocess.run([game, "--data-dir", data, "prefs", "set", key, "--int", value], check=True,
                       stdout=subprocess.DEVNULL, env=env)
    shots = [os.path.join(work, f"{level:03d}_{name}.png") for name in ("before", "wrong", "after")]
    wrong = [to_screen(p) for p in wrong_stroke(stage)]
    t_wrong = SETTLE + 0.1
    t_mid = t_wrong + (len(wrong) + 1) / FPS + MID_FADE
    t_answer = t_mid + 0.8
    answer_frames = len(stage.get("answer_line", [])) + 1
    t_after = t_answer + answer_frames / FPS + CELEBRATION
    steps = [{"at": SETTLE, "screenshot": shots[0]}, {"at": t_wrong, "stroke": wrong},
             {"at": round(t_mid, 3), "screenshot": shots[1]}, {"at": round(t_answer, 3), "stroke": "answer"},
             {"at": round(t_after, 3), "screenshot": shots[2]}, {"at": round(t_after + 0.1, 3), "quit": True}]
    script = os.path.join(work, f"script{level}.jsonl")
    with open(script, "w", encoding="utf-8") as fh:
        fh.write("\n".join(json.dumps(s) for s in steps) + "\n")
    # Online (the game fetches nothing without a remote settings address), so no offline notice shows.
    run = subprocess.run([game, "--headless", "--data-dir", data, "--size", f"{WIDTH}x{HEIGHT}",
                          "--scene", "GameScene", "--script", script, "--seconds", str(round(t_after + 1, 2))],
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env, text=True)
    missing = [s for s in shots if not os.path.isfile(s)]
    if run.returncode != 0 or missing:
        raise RuntimeError(f"level {level}: the run failed (status {run.returncode}, missing {missing}):\n"
                           + run.stdout[-2000:])
    return shots


def sheet_svg(entries):
    tw, th = round(WIDTH * THUMB_SCALE), round(HEIGHT * THUMB_SCALE)
    group_w = 3 * tw + 2 * GAP
    rows = (len(entries) + STAGES_PER_ROW - 1) // STAGES_PER_ROW
    total_w = STAGES_PER_ROW * group_w + (STAGES_PER_ROW + 1) * 3 * GAP
    total_h = rows * (th + LABEL + 3 * GAP) + 3 * GAP
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{total_w}" height="{total_h}">',
             f'<rect width="{total_w}" height="{total_h}" fill="#f4efe9"/>']
    for i, (level, stage_id, shots) in enumerate(entries):
        gx = 3 * GAP + (i % STAGES_PER_ROW) * (group_w + 3 * GAP)
        gy = 3 * GAP + (i // STAGES_PER_ROW) * (th + LABEL + 3 * GAP)
        parts.append(f'<text x="{gx}" y="{gy + 20}" font-family="DejaVu Sans" font-size="18" font-weight="bold" '
                     f'fill="#2b2b3a">Day {level} · stage {stage_id}</text>')
        for k, shot in enumerate(shots):
            with open(shot, "rb") as fh:
                data = base64.b64encode(fh.read()).decode("ascii")
            x = gx + k * (tw + GAP)
            parts.append(f'<image x="{x}" y="{gy + LABEL}" width="{tw}" height="{th}" '
                         f'href="data:image/png;base64,{data}"/>')
            parts.append(f'<rect x="{x}" y="{gy + LABEL}" width="{tw}" height="{th}" fill="none" '
                         f'stroke="#c9c0b6" stroke-width="1"/>')
    parts.append("</svg>")
    return "\n".join(parts)


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--game", required=True, help="the doodlemere executable")
    ap.add_argument("--source", default=repo_root(), help="the source folder (assets, stage order)")
    ap.add_argument("--levels", type=int, default=40, help="how many levels of a fresh game (default 40)")
    ap.add_argument("--out", default=os.path.join(repo_root(), "docs", "stages_contact_sheet.png"))
    ap.add_argument("--keep", metavar="DIR", help="also copy the full-size screenshots into DIR")
    ap.add_argument("--jobs", type=int, default=3)
    args = ap.parse_args(argv)
    if not shutil.which("rsvg-convert"):
        print("error: rsvg-convert is needed (Debian package librsvg2-bin)", file=sys.stderr)
        return 1
    assets = os.path.join(args.source, "assets")
    stages = {s["Id"]: s for s in json.load(open(os.path.join(assets, "Stages", "stages.json"), encoding="utf-8"))["stages"]}
    order = built_in_stage_ids(args.source)
    levels = []
    for level, stage_id in enumerate(order[:args.levels], start=1):
        if stage_id in stages:
            levels.append((level, stage_id))
        else:
            print(f"note: level {level} would show stage {stage_id}, which is not authored; skipped")
    with tempfile.TemporaryDirectory() as work:
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            futures = {pool.submit(shoot_level, args.game, level, stages[sid], work, assets): (level, sid)
                       for level, sid in levels}
            shots = {}
            failed = False
            for future in concurrent.futures.as_completed(futures):
                level, sid = futures[future]
                try:
                    shots[level] = future.result()
                except RuntimeError as e:
                    print(f"error: {e}", file=sys.stderr)
                    failed = True
        if failed:
            return 1
        entries = [(level, sid, shots[level]) for level, sid in levels]
        svg = os.path.join(work, "sheet.svg")
        with open(svg, "w", encoding="utf-8") as fh:
            fh.write(sheet_svg(entries))
        os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
        subprocess.run(["rsvg-convert", svg, "-o", args.out], check=True)
        if args.keep:
            os.makedirs(args.keep, exist_ok=True)
            for _, sid, files in entries:
                for f in files:
                    shutil.copy(f, os.path.join(args.keep, f"stage{sid:03d}_{os.path.basename(f)[4:]}"))
    print(f"contact sheet of {len(entries)} stages written to {args.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
