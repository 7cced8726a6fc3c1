#!/usr/bin/env python3
"""Runs the headless examples of an installed desk16(1), as a user would paste them.

    tests/install/run_examples.py PAGE WORK_DIR [FROM TO]

PAGE is the manual page's roff source (gzipped or not). Each example of its EXAMPLES section
that runs without a window (one naming --headless) runs in WORK_DIR with the shell, the
installed desk16 found on PATH; with FROM and TO, the path FROM in a command (the prefix the
page was written for) becomes TO (where the install now is). Fails, naming the command, on the
first that does not end with status 0 or leaves a file it names empty or missing.
"""

import gzip
import re
import subprocess
import sys


def examples(roff):
    """The literal displays (.EX ... .EE) of the EXAMPLES section, as plain text."""
    section = roff.split("\n.SH EXAMPLES\n", 1)[1].split("\n.SH ", 1)[0]
    blocks = re.findall(r"^\.EX\n(.*?)^\.EE$", section, re.S | re.M)
    plain = []
    for block in blocks:
        text = block.replace("\\-", "-").replace("\\e", "\\").replace("\\&", "")
        plain.append(text.strip("\n"))
    return plain


def written(command):
    """The files a command says it writes: the operands of --film, --transcript, --speak-to."""
    return re.findall(r"--(?:film|transcript|speak-to) (\S+)", command)


def main():
    page, work = sys.argv[1], sys.argv[2]
    swap = sys.argv[3:5]
    opener = gzip.open if page.endswith(".gz") else open
    with opener(page, "rt") as f:
        roff = f.read()
    ran = 0
    for command in examples(roff):
        if "--headless" not in command:
            continue
        if swap:
            command = command.replace(swap[0], swap[1])
        result = subprocess.run(["bash", "-c", command], cwd=work, capture_output=True, text=True)
        if result.returncode != 0:
            sys.exit("the example failed with status %d: %s\n%s"
                     % (result.returncode, command, result.stderr))
        for name in written(command):
            try:
                with open(f"{work}/{name}", "rb") as made:
                    if not made.read(1):
                        sys.exit(f"the example left {name} empty: {command}")
            except OSError as error:
                sys.exit(f"the example did not write {name} ({error}): {command}")
        ran += 1
    if ran < 3:
        sys.exit(f"only {ran} examples run without a window; the page's EXAMPLES lost some")
    print(f"run_examples: {ran} examples ran as installed")


if __name__ == "__main__":
    main()
