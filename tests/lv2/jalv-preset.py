#!/usr/bin/env python3
"""Drives console jalv through its standard input, as a user at its prompt:

    jalv-preset.py URI JACK_SERVER

jalv must list the plug-in's preset "vevuzu", show the controls that were set
away from the defaults, and after "preset URI" show every control back at the
preset's values. Each step waits for jalv's answer (at most 30 s), never for a
fixed time. Exit status 0 when all of it held.
"""
import os
import select
import subprocess
import sys
import time

URI, SERVER = sys.argv[1], sys.argv[2]
PRESET = URI + "#vevuzu"
DEFAULTS = {"leap": 0.0, "polarize": 0.5, "implode": 0.0, "enabled": 1.0}
AWAY = {"leap": 0.7, "polarize": 0.9, "implode": 1.0}


class Jalv:
    def __init__(self):
        env = dict(os.environ, JACK_DEFAULT_SERVER=SERVER)
        # jalv writes its answers through stdio, which a pipe would hold back.
        self.process = subprocess.Popen(["stdbuf", "-oL", "jalv", "-n", "flickwise-preset-test", URI], env=env,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.buffer = b""
        self.seen = []

    def lines_until(self, done, what):
        """Lines of output until done(lines) holds; fails after 30 s."""
        lines = []
        deadline = time.monotonic() + 30
        while not done(lines):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.process.stdout], [], [], left)[0]:
                raise SystemExit(f"FAIL jalv: no {what} within 30 s; it printed:\n" + "\n".join(self.seen[-20:]))
            chunk = os.read(self.process.stdout.fileno(), 4096)
            if not chunk:
                raise SystemExit(f"FAIL jalv ended before {what}; it printed:\n" + "\n".join(self.seen[-20:]))
            self.buffer += chunk
            while b"\n" in self.buffer:
                line, self.buffer = self.buffer.split(b"\n", 1)
                text = line.decode(errors="replace").lstrip("> ").strip()
                self.seen.append(text)
                lines.append(text)
        return lines

    def send(self, command):
        self.process.stdin.write((command + "\n").encode())
        self.process.stdin.flush()

    def controls(self, what):
        """Sends "controls" and reads the four values it prints."""
        self.send("controls")
        lines = self.lines_until(lambda ls: sum(1 for l in ls if "=" in l) >= 4 and any(
            l.startswith("enabled =") for l in ls), what)
        return values(lines)

    def close(self):
        self.process.stdin.close()
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def values(lines):
    found = {}
    for line in lines:
        name, sep, value = line.partition(" = ")
        if sep and name in DEFAULTS:
            try:
                found[name] = float(value)
            except ValueError:
                pass
    return found


def main():
    jalv = Jalv()
    status = 0
    try:
        start = values(jalv.lines_until(lambda ls: any(l.startswith("enabled =") for l in ls), "control listing"))
        if start != DEFAULTS:
            print(f"FAIL jalv starts with {start}, not the defaults {DEFAULTS}")
            status = 1
        jalv.send("presets")
        listed = jalv.lines_until(lambda ls: any(PRESET in l for l in ls), "preset listing")
        print(f"ok   jalv lists {[l for l in listed if PRESET in l][0]}")
        for name, value in AWAY.items():
            jalv.send(f"{name} = {value}")
        moved = jalv.controls("controls after the changes")
        if {k: moved.get(k) for k in AWAY} != AWAY:
            print(f"FAIL jalv did not take the changes: {moved}")
            status = 1
        jalv.send(f"preset {PRESET}")
        applied = jalv.controls("controls after the preset")
        if applied != DEFAULTS:
            print(f"FAIL after the preset jalv shows {applied}, not {DEFAULTS}")
            status = 1
        else:
            print(f"ok   jalv applied vevuzu: {moved} became {applied}")
    finally:
        jalv.close()
    return status


sys.exit(main())
