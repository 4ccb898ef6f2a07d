#!/usr/bin/env python3
"""Runs every benchmark of the project and writes docs/performance.md: one table.

Usage: tools/performance_table.py BUILD_DIR [OUT.md]
BUILD_DIR is a release build with benchmarks (cmake --preset release). Each Google Benchmark program
in BUILD_DIR/bench runs once; a benchmark's ratio is its median over the median of the memcpy
baseline that the same program ran in the same run (a framebuffer copy at that program's size), so
the machine's speed cancels out. Then the shell measurements in bench/ (window idle CPU, window page
turns, memory over levels; the window ones only where Xvfb is installed), the autoplay throughput
(headless, page turn off) and the start-up time (to the first rendered frame of the stage screen).
"""
import json
import os
import platform
import re
import shutil
import subprocess
import sys
import tempfile

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def machine():
    cpu = 'unknown CPU'
    try:
        with open('/proc/cpuinfo') as info:
            for line in info:
                if line.startswith('model name'):
                    cpu = line.split(':', 1)[1].strip()
                    break
    except OSError:
        pass
    return f'{cpu}, {os.cpu_count()} logical cores, {platform.system()} {platform.release()}'


def run_google_benchmarks(build):
    rows = []
    bench_dir = os.path.join(build, 'bench')
    for name in sorted(os.listdir(bench_dir)):
        path = os.path.join(bench_dir, name)
        if not (name.endswith('_bench') and os.access(path, os.X_OK) and os.path.isfile(path)):
            continue
        print(f'running {name}', file=sys.stderr)
        out = subprocess.run([path, '--benchmark_format=json', '--benchmark_repetitions=3',
                              '--benchmark_report_aggregates_only=true'],
                             capture_output=True, text=True, check=True).stdout
        report = json.loads(out)
        medians = {b['run_name']: b for b in report['benchmarks'] if b.get('aggregate_name') == 'median'}
        baseline = next((b for n, b in medians.items() if 'emcpy' in n), None)
        for run_name, b in medians.items():
            if b is baseline:
                continue
            rows.append((f'`{name}` {run_name}', f'{b["real_time"]:.3g} {b["time_unit"]}', ratio_of(b, baseline)))
        if baseline:
            rows.append((f'`{name}` {baseline["run_name"]} (baseline)',
                         f'{baseline["real_time"]:.3g} {baseline["time_unit"]}', '1.0×'))
    return rows


def ratio_of(b, baseline):
    """A frame's cost over the baseline's. A benchmark that times whole turns or sessions reports its
    own per-frame median ratio as the counter x_memcpy (taken side by side in its run); events and
    whole-run timings get no ratio."""
    if 'x_memcpy' in b:
        return f'{b["x_memcpy"]:.1f}× memcpy (median frame, own counter)'
    if not baseline or 'Frame' not in b['run_name'] or b['time_unit'] == 's':
        return ''
    return f'{b["real_time"] * unit_ns(b) / (baseline["real_time"] * unit_ns(baseline)):.1f}× memcpy'


def unit_ns(b):
    return {'ns': 1, 'us': 1e3, 'ms': 1e6, 's': 1e9}[b['time_unit']]


def run_script(args):
    print('running ' + ' '.join(args), file=sys.stderr)
    result = subprocess.run(args, capture_output=True, text=True)
    if result.returncode != 0:
        return f'failed (exit {result.returncode})'
    lines = [line for line in result.stdout.strip().splitlines() if line.strip()]
    return '; '.join(lines[-3:]) if lines else 'no output'


def autoplay_and_startup(game):
    data = tempfile.mkdtemp()
    try:
        log = os.path.join(data, 'game.log')
        out = subprocess.run([game, '--headless', '--autoplay', '50', '--data-dir', os.path.join(data, 'd'),
                              '--log', log], capture_output=True, text=True, check=True).stdout
        match = re.search(r'autoplay: (\d+) levels solved.* ([0-9.]+) s wall time', out)
        levels, wall = int(match.group(1)), float(match.group(2))
        startup = re.search(r'first frame rendered after (\d+) ms', open(log).read()).group(1)
        return [('Autoplay throughput (headless, 540×960, page turn off)', f'{levels / wall:.1f} levels/s',
                 f'{levels} levels in {wall} s'),
                ('Start-up: process start to the first rendered frame of "GameScene" (headless)',
                 f'{startup} ms', '')]
    finally:
        shutil.rmtree(data, ignore_errors=True)


def main():
    build = os.path.abspath(sys.argv[1])
    out_path = sys.argv[2] if len(sys.argv) > 2 else os.path.join(SOURCE, 'docs', 'performance.md')
    game = os.path.join(build, 'doodlemere')
    rows = run_google_benchmarks(build)
    rows += autoplay_and_startup(game)
    rows.append(('`bench/level_memory.sh` (resident memory over 200 levels, 720×1280)',
                 run_script(['bash', os.path.join(SOURCE, 'bench', 'level_memory.sh'), game, '200']), ''))
    if shutil.which('Xvfb'):
        rows.append(('`bench/window_idle.sh` (idle stage in a window under Xvfb, 10 s)',
                     run_script(['bash', os.path.join(SOURCE, 'bench', 'window_idle.sh'), game, SOURCE]), ''))
        rows.append(('`bench/window_turns.sh` (10 page turns in a window under Xvfb)',
                     run_script(['bash', os.path.join(SOURCE, 'bench', 'window_turns.sh'), game, SOURCE]), ''))
    with open(out_path, 'w') as md:
        md.write('# Performance\n\n')
        md.write('Regenerated by `bash scripts/performance.sh` (which runs `tools/performance_table.py` on a\n'
                 'release build); do not edit by hand. Ratios divide a median by the median of the framebuffer\n'
                 '`memcpy` baseline that the same benchmark program ran in the same run.\n\n')
        md.write(f'Machine: {machine()}.\n\n')
        md.write('| What | Figure | Ratio to its baseline |\n|---|---|---|\n')
        for what, figure, ratio in rows:
            md.write(f'| {what} | {figure.replace("|", "/")} | {ratio} |\n')
    print(f'wrote {out_path}', file=sys.stderr)


if __name__ == '__main__':
    main()
