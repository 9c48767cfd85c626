#!/usr/bin/env bash
# The include rules of docs/ARCHITECTURE.md hold: the table there (between its
# "include rules" markers) names, per folder, the folders its sources may
# include; every quoted #include of every tracked source is resolved as the
# compiler does (beside the file, then from the top of the tree or of the
# file's own top folder, or through a folder its row allows) and must land in
# the file's own folder, in one that its row allows, or in a file that its row
# names. A source in a folder with no row, or an include that finds no file,
# fails too.
set -eu
cd "$(dirname "$0")/.."
exec python3 - docs/ARCHITECTURE.md <<'PYTHON'
import os, re, subprocess, sys

doc = open(sys.argv[1]).read()
table = re.search(r"<!-- include rules -->(.*?)<!-- end of include rules -->", doc, re.S)
if not table:
    sys.exit("test-includes: no include rules table in " + sys.argv[1])
rules = {}
for line in table.group(1).splitlines():
    cells = [c.strip() for c in line.strip().strip("|").split("|")]
    if len(cells) < 2 or not cells[0].startswith("`"):
        continue
    folder = cells[0].strip("`").rstrip("/")
    rules[folder] = [f.rstrip("/") for f in re.findall(r"`([^`]+)`", cells[1])]
if len(rules) < 5:
    sys.exit("test-includes: the table gives only %d rows" % len(rules))

def owner(path):  # the longest folder in the table that holds PATH
    best = None
    for folder in rules:
        if path.startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return best

files = subprocess.run(["git", "ls-files", "*.cpp", "*.h", "*.rc"], capture_output=True, text=True,
                       check=True).stdout.split()
faults, unresolved, includes = [], [], 0
for f in files:
    mine = owner(f)
    if mine is None:
        faults.append("%s: its folder has no row in the table" % f)
        continue
    for number, line in enumerate(open(f, errors="replace"), 1):
        m = re.match(r'\s*#\s*include\s+"([^"]+)"', line)
        if not m:
            continue
        name = m.group(1)
        top = f.split("/")[0]
        # Beside the file, from the top of the tree or of the file's top
        # folder, or (a bare name, through the include path its CMake sets)
        # from a folder that its row allows.
        bases = [os.path.dirname(f), ".", top] + [r if os.path.isdir(r) else os.path.dirname(r) for r in rules[mine]]
        for base in bases:
            target = os.path.normpath(os.path.join(base, name))
            if os.path.isfile(target):
                break
        else:
            unresolved.append("%s:%d: %s" % (f, number, name))
            continue
        includes += 1
        theirs = owner(target)
        if theirs == mine or theirs in rules[mine] or target in rules[mine]:
            continue
        faults.append("%s:%d: includes %s, and %s/ may not include %s/" % (f, number, target, mine, theirs))
# A header that is in no folder of the tree would dodge the rules.
faults += ["%s, which is no file of the tree" % u for u in unresolved]
for fault in faults:
    print("FAIL " + fault)
print("test-includes: %d files, %d includes across %d folders, %d against the rules" %
      (len(files), includes, len(rules), len(faults)))
sys.exit(1 if faults or includes == 0 else 0)
PYTHON
