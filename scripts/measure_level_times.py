#!/usr/bin/env python3
"""Measures every level's reference time with the level check and writes the star thresholds
into the reward table, data/data.json ("timeFor3Stars", "timeFor2Stars"; the game derives each
time limit from "timeFor3Stars"). The rule from a ride's time to the numbers is the game's own:
the check prints them beside each finished level.

The check rides each level with its limit taken from the table, so the levels are first made
unmeasured (times 0, which the game gives a generous estimate), ridden, and only then written.
A build-tree binary reads this tree's data/, so the binary must be built from this tree.

    scripts/measure_level_times.py [--wheelie build/test/wheelie]

Exit status 0 when every level was finished and the table written; 1 when a level was not (the
table is left as it was); 2 when the check could not run.
"""

import argparse
import json
import pathlib
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
TABLE = ROOT / "data" / "data.json"


def read_table(path):
    # One JSON object per line, every line ended by a line feed.
    return [json.loads(line) for line in path.read_text(encoding="utf-8").split("\n")[:-1]]


def write_table(path, records):
    path.write_text("".join(json.dumps(r, separators=(",", ":")) + "\n" for r in records),
                    encoding="utf-8")


def with_times(records, times):
    out = []
    for i, record in enumerate(records):
        r = dict(record)
        r["timeFor3Stars"], r["timeFor2Stars"] = (float(t) for t in times.get(i, (0, 0)))
        out.append(r)
    return out


def run_check(wheelie):
    with tempfile.TemporaryDirectory(prefix="wheelie-measure-") as folder:
        done = subprocess.run([str(wheelie), "--check-levels", "--data-dir", folder],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                              check=False)
    if done.returncode not in (0, 1):
        return None
    return [json.loads(line) for line in done.stdout.splitlines() if line.startswith("{")]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--wheelie", type=pathlib.Path, default=ROOT / "build/test/wheelie")
    args = parser.parse_args()
    original = TABLE.read_text(encoding="utf-8")
    records = read_table(TABLE)
    write_table(TABLE, with_times(records, {}))
    try:
        checks = run_check(args.wheelie)
    finally:
        TABLE.write_text(original, encoding="utf-8")
    if checks is None:
        print(f"{args.wheelie} --check-levels did not run", file=sys.stderr)
        return 2
    unfinished = [c for c in checks if not c["finished"]]
    for c in unfinished:
        print(f"level {c['level']} ({c['mode']}) not finished: {c['reason']}", file=sys.stderr)
    if unfinished or len(checks) != len(records):
        return 1
    times = {c["level"]: (c["timeFor3Stars"], c["timeFor2Stars"]) for c in checks}
    write_table(TABLE, with_times(records, times))
    for c in checks:
        print(f"{c['level']:2d} {c['mode']:10s} {c['time']:7.2f} s  3 stars {c['timeFor3Stars']:4.0f}"
              f"  2 stars {c['timeFor2Stars']:4.0f}  limit {c['timeLimit']:4.0f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
