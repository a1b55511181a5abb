#!/usr/bin/env python3
"""Prints, after a failed ctest pass, what each failed test printed (its failure reports, else its
last lines), so the end of a long CI log says why the run failed and not only which tests did.

Usage: failed-test-output.py BUILD_DIR [LINES_PER_TEST]
"""
import re
import sys
from pathlib import Path

MOST_TESTS = 6


def blocks(log_text):
    """(name, output lines, failed) for each test in ctest's LastTest.log."""
    starts = [m for m in re.finditer(r"^\d+/\d+ Testing: (.*)$", log_text, re.M)]
    for index, match in enumerate(starts):
        end = starts[index + 1].start() if index + 1 < len(starts) else len(log_text)
        block = log_text[match.start():end]
        output = block.split("Output:\n", 1)[-1].split("<end of output>", 1)[0]
        lines = [line for line in output.splitlines() if not re.fullmatch(r"-{20,}", line)]
        yield match.group(1).strip(), lines, "Test Failed." in block or "Test Passed." not in block


def telling_lines(lines, most_lines):
    """GoogleTest's failure reports with the lines that follow each, else the output's end."""
    picked = []
    for index, line in enumerate(lines):
        if line.endswith(": Failure") or "Sanitizer" in line or "ERROR:" in line:
            picked.extend(lines[index:index + 8])
    return (picked or lines)[-most_lines:]


def main():
    build_dir = Path(sys.argv[1])
    most_lines = int(sys.argv[2]) if len(sys.argv) > 2 else 40
    folder = build_dir / "Testing" / "Temporary"
    logs = sorted([*folder.glob("LastTest.log"), *folder.glob("LastTest_*.log")], key=lambda p: p.stat().st_mtime)
    if not logs:
        print(f"(no test log in {build_dir})")
        return

    failed = [(name, lines) for name, lines, bad in blocks(logs[-1].read_text(errors="replace")) if bad]
    for name, lines in failed[:MOST_TESTS]:
        print(f"---- {name}")
        for line in telling_lines(lines, most_lines):
            print("    " + line)
    if len(failed) > MOST_TESTS:
        print(f"---- and {len(failed) - MOST_TESTS} more failed tests (see {logs[-1]})")


if __name__ == "__main__":
    main()
