#!/usr/bin/env python3
"""A program's --help and its manual page name the same options, environment
variables and files, and the page the version the program reports.

    check-usage.py PROGRAM MANPAGE

The usage text lists each entry on a line of its own in the sections
"Options:", "Environment:" and "Files:", indented by two blanks; the manual
page gives each as the bold tag of a .TP paragraph in OPTIONS, ENVIRONMENT
and FILES.
"""
import re
import subprocess
import sys

SECTIONS = {"Options": "OPTIONS", "Environment": "ENVIRONMENT", "Files": "FILES"}


def help_entries(text):
    entries = {name: set() for name in SECTIONS}
    section = None
    for line in text.splitlines():
        heading = re.fullmatch(r"(\w+):", line)
        if heading:
            section = heading.group(1) if heading.group(1) in SECTIONS else None
        elif section and re.match(r"  \S", line):
            entries[section].add(line.split()[0])
    return entries


def unescape(text):
    text = re.sub(r"\\f[BIRP]", "", text)
    return text.replace(r"\e", "\\").replace(r"\-", "-").replace("\\\\", "\\")


def man_entries(text):
    entries = {name: set() for name in SECTIONS}
    by_man = {man: name for name, man in SECTIONS.items()}
    section = None
    lines = text.splitlines()
    for number, line in enumerate(lines):
        if line.startswith(".SH "):
            section = by_man.get(line[4:].strip().strip('"'))
        elif section and line == ".TP" and number + 1 < len(lines):
            tag = lines[number + 1]
            if tag.startswith(".B "):
                entries[section].add(unescape(tag[3:].strip()))
    return entries


def main():
    program, manpage = sys.argv[1], sys.argv[2]
    usage = subprocess.run([program, "--help"], capture_output=True, text=True, timeout=30, check=True).stdout
    with open(manpage, encoding="utf-8") as f:
        manual = f.read()
    in_help, in_man = help_entries(usage), man_entries(manual)
    failed = False
    # The page's title line names the version the program reports.
    version = subprocess.run([program, "--version"], capture_output=True, text=True, timeout=30,
                             check=True).stdout.split()[-1]
    title = next((line for line in manual.splitlines() if line.startswith(".TH ")), "")
    if f'"Palvern {version}"' not in title:
        print(f"{manpage}: the title line does not name version {version}: {title}")
        failed = True
    for name in SECTIONS:
        if not in_help[name]:
            print(f"--help has no {name} entries:\n{usage}")
            failed = True
        for entry in sorted(in_help[name] - in_man[name]):
            print(f"{name}: {entry} is in --help but not in {manpage}")
            failed = True
        for entry in sorted(in_man[name] - in_help[name]):
            print(f"{name}: {entry} is in {manpage} but not in --help")
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
