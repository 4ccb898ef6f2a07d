"""Checks a store after a killed run against the run's traced writes.

Usage: store_values_check.py LOG BEFORE.json AFTER.json
LOG holds "Key-value store: writing KEY = VALUE" lines (VALUE as JSON), written before each write;
a LOG the run never got to create means it wrote nothing.
For every key the run wrote, the store must hold the last value written or, if the kill came
between that line and its write, the value before it (the previous write, or BEFORE's value).
Every key the run did not write must be as in BEFORE. Prints each mismatch; exits 1 on any.
"""
import json
import re
import struct
import sys

TRACE = re.compile(r'^INFO Key-value store: writing (\S+) = (.*)$')


def same(a, b):
    if isinstance(a, float) or isinstance(b, float):
        # Floats are stored as 32-bit values; compare them at that precision.
        if a is None or b is None:
            return False
        return struct.unpack('f', struct.pack('f', a)) == struct.unpack('f', struct.pack('f', b))
    return a == b


def main():
    log_path, before_path, after_path = sys.argv[1:4]
    before = json.load(open(before_path))
    after = json.load(open(after_path))
    history = {}
    try:
        lines = open(log_path, encoding='utf-8', errors='replace').read().splitlines()
    except FileNotFoundError:
        lines = []  # killed before it opened its log, so before it could write anything
    for line in lines:
        match = TRACE.match(line)
        if match:
            history.setdefault(match.group(1), []).append(json.loads(match.group(2)))
    problems = []
    for key, values in history.items():
        allowed = [values[-1], values[-2] if len(values) > 1 else before.get(key)]
        if not any(same(after.get(key), value) for value in allowed):
            problems.append(f'{key}: stored {after.get(key)!r}, last writes {allowed!r}')
    for key in set(before) | set(after):
        if key not in history and not same(before.get(key), after.get(key)):
            problems.append(f'{key}: not written by the run, yet {before.get(key)!r} became {after.get(key)!r}')
    for problem in problems:
        print(problem)
    print(f'{sum(len(v) for v in history.values())} traced writes of {len(history)} keys checked')
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
