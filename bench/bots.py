#!/usr/bin/env python3
"""Load bots against holmfast-server --demo on loopback, against their targets.

Builds the lobby game of bench/bots/lobby into a package, starts the demo
server with its status line, and runs holmfast-bots:

  chat     N bots (1,000) each logging in and chatting once a second for D s
           (60): every bot logged in, no error, at most 4 MiB a bot, p99 login
           at most 200 ms;
  idle     N idle connected bots (10,000) in one process: all connected, within
           24 GiB;
  compare  K clients (20) as K bots in one process and as K processes of
           holmfast-player --headless: memory and CPU per client, bots over
           players (target at most 0.2).

--reduced runs the small form (200 chatting bots for 20 s, 500 idle for 10 s,
10 clients compared for 10 s), which `make bench` runs; the full targets need
a machine of their own. Prints a line per figure and its target, and exits 1
when a target was missed.

Usage: bench/bots.py [--build DIR] [--reduced] [--scenario chat|idle|compare|all]
                     [--count N] [--duration S] [--json]
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
MIB = 1024 * 1024

FULL = {"chat": (1000, 60), "idle": (10000, 60), "compare": (20, 20)}
REDUCED = {"chat": (200, 20), "idle": (500, 10), "compare": (10, 10)}


def build_package(build, folder):
    package = os.path.join(folder, "lobby")
    os.makedirs(os.path.join(package, "StreamingAssets"))
    with open(os.path.join(package, "StreamingAssets", "version.json"), "w") as f:
        f.write('{"version":"1.0.0"}\n')
    subprocess.run([os.path.join(build, "apps", "holmfast-pack"), "bundle", "lua", os.path.join(HERE, "bots", "lobby"),
                    os.path.join(package, "StreamingAssets", "lua")], check=True, stdout=subprocess.DEVNULL)
    return package


class DemoServer:
    """holmfast-server --demo --status in the background; its last status line."""

    def __init__(self, build):
        self.process = subprocess.Popen([os.path.join(build, "apps", "holmfast-server"), "--port", "0", "--demo",
                                         "--status"], stdout=subprocess.PIPE, text=True)
        self.port = None
        self.last_status = ""
        self.peak_players = 0
        for line in self.process.stdout:
            found = re.search(r"listening on 127\.0\.0\.1:(\d+)", line)
            if found:
                self.port = int(found.group(1))
                break
        if not self.port:
            raise RuntimeError("the demo server did not start")
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            if line.startswith("status: "):
                self.last_status = line.strip()
                players = re.match(r"status: (\d+) players", line)
                if players:
                    self.peak_players = max(self.peak_players, int(players.group(1)))

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=30)


def run_bots(build, package, server, bot, count, duration, ramp, folder, limits=()):
    report = os.path.join(folder, f"{os.path.basename(bot)}-{count}.json")
    words = [os.path.join(build, "apps", "holmfast-bots"), "--package", package, "--server",
             f"127.0.0.1:{server.port}", "--bot", os.path.join(HERE, "bots", bot), "--count", str(count),
             "--ramp", str(ramp), "--duration", str(duration), "--report", report, *limits]
    done = subprocess.run(words, stdout=subprocess.PIPE, text=True)
    print(done.stdout, end="")
    with open(report) as f:
        return json.load(f), done.returncode


def proc_figures(pid):
    """Resident memory (bytes) and CPU seconds of a process."""
    with open(f"/proc/{pid}/status") as f:
        rss = next(int(line.split()[1]) * 1024 for line in f if line.startswith("VmRSS:"))
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    return rss, (int(fields[11]) + int(fields[12])) / ticks


def run_players(build, package, count, seconds, folder):
    """K headless players of the package: their mean memory and CPU per client."""
    players = []
    for i in range(count):
        data = os.path.join(folder, f"player-{i}")
        players.append(subprocess.Popen([os.path.join(build, "apps", "holmfast-player"), "--package", package,
                                         "--data", data, "--headless", "--seconds", str(seconds + 5)],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    time.sleep(seconds)
    figures = [proc_figures(p.pid) for p in players]
    for p in players:
        p.terminate()
        p.wait(timeout=30)
    return sum(f[0] for f in figures) / count, sum(f[1] for f in figures) / count


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--reduced", action="store_true")
    parser.add_argument("--scenario", default="all", choices=["chat", "idle", "compare", "all"])
    parser.add_argument("--count", type=int)
    parser.add_argument("--duration", type=float)
    parser.add_argument("--json", action="store_true")
    args = parser.parse_args()
    sizes = REDUCED if args.reduced else FULL
    scenarios = ["chat", "idle", "compare"] if args.scenario == "all" else [args.scenario]
    folder = tempfile.mkdtemp(prefix="holmfast-bots-bench-")
    rows, missed = [], 0

    def row(name, value, unit, target, held):
        nonlocal missed
        missed += 0 if held else 1
        rows.append({"figure": name, "value": value, "unit": unit, "target": target, "held": held})
        print(f"{name:<34} {value:>12.3f} {unit:<6} target {target:<10} {'ok' if held else 'MISSED'}")

    try:
        package = build_package(args.build, folder)
        for scenario in scenarios:
            count, duration = sizes[scenario]
            count, duration = args.count or count, args.duration or duration
            server = DemoServer(args.build)
            try:
                print(f"== {scenario}: {count} bots for {duration:g} s")
                if scenario == "chat":
                    report, _ = run_bots(args.build, package, server, "chat.lua", count, duration, max(50, count / 10),
                                         folder, ["--max-errors", "0", "--max-p99", "login=200"])
                    login = report["latency"].get("login", {"count": 0, "p99Ms": float("inf")})
                    print(server.last_status)
                    row("chat: bots logged in", login["count"], "bots", f"{count}", login["count"] == count)
                    row("chat: errors", sum(report["errors"].values()), "", "0", not report["errors"])
                    row("chat: memory per bot", report["memoryBytesPerBot"] / MIB, "MiB", "<= 4",
                        report["memoryBytesPerBot"] <= 4 * MIB)
                    row("chat: p99 login", login["p99Ms"], "ms", "<= 200", login["p99Ms"] <= 200)
                    row("chat: cpu per bot", report["cpuSecondsPerBot"] / report["seconds"] * 100, "% core", "", True)
                elif scenario == "idle":
                    report, _ = run_bots(args.build, package, server, "idle.lua", count, duration, max(500, count / 10),
                                         folder)
                    print(server.last_status)
                    row("idle: bots connected", report["connects"], "bots", f"{count}", report["connects"] == count)
                    row("idle: memory per bot", report["memoryBytesPerBot"] / MIB, "MiB",
                        "<= 2.46", report["memoryBytesPerBot"] * 10000 <= 24 * 1024 * MIB)
                else:
                    report, _ = run_bots(args.build, package, server, "idle.lua", count, duration, 1000, folder)
                    bot_memory, bot_cpu = report["memoryBytesPerBot"], report["cpuSecondsPerBot"]
                    player_memory, player_cpu = run_players(args.build, package, count, duration, folder)
                    row("compare: player memory per client", player_memory / MIB, "MiB", "", True)
                    row("compare: bot memory per client", bot_memory / MIB, "MiB", "", True)
                    row("compare: memory, bot / player", bot_memory / player_memory, "x", "<= 0.2",
                        bot_memory <= 0.2 * player_memory)
                    row("compare: player cpu per client", player_cpu, "s", "", True)
                    row("compare: bot cpu per client", bot_cpu, "s", "", True)
                    row("compare: cpu, bot / player", bot_cpu / player_cpu, "x", "<= 0.2", bot_cpu <= 0.2 * player_cpu)
            finally:
                server.stop()
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    if args.json:
        print(json.dumps(rows, indent=2))
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
