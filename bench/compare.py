#!/usr/bin/env python3
"""Runs every pair of the performance table side by side and prints the ratios.

Each row measures Holmfast and its peer in the same run, alternating them so
that a noisy machine weighs on both alike, and reports medians. Every ratio
reads the same way: above 1, Holmfast is slower or bigger than its peer (for
rates, peer / Holmfast). Each row says its target. `make bench-compare` runs
it; docs/performance.md's table is its --markdown output.

Usage: bench/compare.py [--build DIR] [--runs N] [--only TEXT] [--markdown]
"""
import argparse
import atexit
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import idle_clients  # noqa: E402 (beside this file)


def bench_json(build, pattern, runs):
    """Runs the benchmarks matching `pattern`, `runs` repetitions each, and
    returns {name: [result, ...]} with Google Benchmark's fields."""
    out = subprocess.run(
        [os.path.join(build, "bench", "holmfast-bench"), f"--benchmark_filter={pattern}",
         f"--benchmark_repetitions={runs}", "--benchmark_min_time=0.2", "--benchmark_format=json"],
        check=True, capture_output=True, text=True).stdout
    results = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") == "aggregate":
            continue
        results.setdefault(b["run_name"], []).append(b)
    return results


def median_of(results, name, field):
    values = [b[field] for b in results[name] if field in b]
    if not values:
        raise KeyError(f"{name} reports no {field}")
    return statistics.median(values)


class BenchPair:
    """Two benchmarks of holmfast-bench, read from the same field: a time
    (lower is better) or a rate such as bytes_per_second (higher is better)."""

    def __init__(self, what, ours, peer, field, target, unit=""):
        self.what, self.ours, self.peer, self.field, self.target, self.unit = what, ours, peer, field, target, unit

    def measure(self, args):
        pattern = "^(" + "|".join(map(escape, (self.ours, self.peer))) + ")$"
        # Alternation: the two benchmarks run in turn, repetition by repetition.
        ours, peer = [], []
        for _ in range(args.runs):
            results = bench_json(args.build, pattern, 1)
            ours.append(median_of(results, self.ours, self.field))
            peer.append(median_of(results, self.peer, self.field))
        o, p = statistics.median(ours), statistics.median(peer)
        higher_is_better = self.field.endswith("_per_second")
        ratio = p / o if higher_is_better else o / p
        return o, p, ratio


class IdleClients:
    """holmfast-server holding `clients` idle connections (bench/idle_clients.py),
    silent since they connected or after one 64 B echo each (`state`): how much
    its resident memory grew a client, against a limit."""

    def __init__(self, what, clients, state, limit_kib, target):
        self.what, self.clients, self.state, self.limit, self.target = what, clients, state, limit_kib, target
        self.field, self.unit = "rss", "KiB"

    def measure(self, args):
        server = os.path.join(args.build, "apps", "holmfast-server")
        growth = []
        for _ in range(args.runs):
            try:
                figures = idle_clients.measure(server, self.clients)
            except OSError as error:
                raise RuntimeError(str(error)) from error
            growth.append((figures[f"rss_kib_{self.state}"] - figures["rss_kib_empty"]) / self.clients)
        ours = statistics.median(growth)
        return ours, self.limit, ours / self.limit


class WholeProcess:
    """Two programs started in turn, `runs` times each, each run a whole
    process: the median of its wall time from start to exit (ms), or of its
    peak resident memory (MiB). `ours` and `peer` give the command lines; a
    `limit` (MiB) instead of a peer is what the figure is held against."""

    def __init__(self, what, ours, peer, field, target, limit=None):
        self.what, self.ours, self.peer, self.field, self.target = what, ours, peer, field, target
        self.limit, self.unit = limit, "ms" if field == "wall" else "MiB"

    def measure(self, args):
        commands = [self.ours(args)] + ([self.peer(args)] if self.peer else [])
        figures = [[] for _ in commands]
        for _ in range(args.runs):
            for command, out in zip(commands, figures):
                out.append(run_whole_process(command)[self.field])
        ours = statistics.median(figures[0])
        peer = statistics.median(figures[1]) if self.peer else self.limit
        return ours, peer, ours / peer


def run_whole_process(command):
    """Runs `command` to its end, its output dropped: {"wall": ms, "rss": peak MiB}.
    posix_spawn, so that starting it costs no copy of this process. Mesa's
    llvmpipe draws with the four threads the player gives it, in the peers too."""
    null = [(os.POSIX_SPAWN_OPEN, fd, os.devnull, os.O_WRONLY, 0) for fd in (1, 2)]
    env = dict(os.environ, LP_NUM_THREADS=os.environ.get("LP_NUM_THREADS", "4"))
    start = time.perf_counter()
    pid = os.posix_spawnp(command[0], command, env, file_actions=null)
    _, status, usage = os.wait4(pid, 0)
    wall = (time.perf_counter() - start) * 1000
    if (code := os.waitstatus_to_exitcode(status)) != 0:
        raise RuntimeError(f"{' '.join(command)} exited with {code}")
    return {"wall": wall, "rss": usage.ru_maxrss / 1024}


class LobbyMemory:
    """The demo played by itself (HOLMFAST_DEMO_SHOTS) against the demo
    server, off-screen: its resident memory when it logs in to the lobby,
    against the peak of a bare EGL process; `runs` alternating runs."""

    def __init__(self, what, target):
        self.what, self.target, self.field, self.unit = what, target, "rss", "MiB"

    def measure(self, args):
        ours, peer = [], []
        for _ in range(args.runs):
            ours.append(lobby_rss(args))
            peer.append(run_whole_process(bare_egl_clear(args))["rss"])
        o, p = statistics.median(ours), statistics.median(peer)
        return o, p, o / p


def lobby_rss(args):
    server = subprocess.Popen([os.path.join(args.build, "apps", "holmfast-server"), "--port", "0", "--demo"],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    try:
        port = None
        for line in server.stdout:
            if (found := re.search(r"listening on 127\.0\.0\.1:(\d+)", line)):
                port = found.group(1)
                break
        if not port:
            raise RuntimeError("the demo server did not say its port")
        with tempfile.TemporaryDirectory() as data:
            env = dict(os.environ, HOLMFAST_DEMO_PORT=port, HOLMFAST_DEMO_SHOTS=os.path.join(data, "shot"))
            player = subprocess.Popen(demo_player(args, data, "--headless", "--seconds", "30"),
                                      stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, env=env)
            try:
                for line in player.stderr:
                    if "demo: lobby login as" in line:
                        with open(f"/proc/{player.pid}/status") as status:
                            return int(re.search(r"VmRSS:\s+(\d+)", status.read()).group(1)) / 1024
                raise RuntimeError("the demo never reached its lobby")
            finally:
                player.kill()
                player.wait()
    finally:
        server.kill()
        server.wait()


def demo_player(args, data, *options):
    package = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "demo", "out", "desktop", "package")
    if not os.path.isdir(package):
        raise RuntimeError("no demo package: make demo builds it (demo/out/desktop/package)")
    return [os.path.join(args.build, "apps", "holmfast-player"), "--package", package, "--data", data,
            "--log-level", "info", *options]


def first_frame(mode):
    """The player on the demo's package, one frame in `mode`, its data in a
    scratch folder removed when this program ends."""
    def command(args):
        data = tempfile.mkdtemp(prefix="holmfast-first-frame-")
        atexit.register(shutil.rmtree, data, ignore_errors=True)
        return demo_player(args, data, mode, "--frames", "1")
    return command


def bare_egl_clear(args):
    return [os.path.join(args.build, "bench", "bare-egl-clear")]


def escape(name):
    # Google Benchmark's filter is a std::regex: "/", "<" and ">" stand for themselves.
    return "".join("\\" + c if c in "()[]{}.*+?^$|" else c for c in name)


ROWS = [
    BenchPair("round trips, 64 B, 32 in flight", "BM_ManagerToReferenceServer/64/32/real_time",
              "BM_BareAsioEcho/64/32/real_time", "items_per_second", "<= 1/0.6"),
    BenchPair("round trips, 64 B, 1 in flight", "BM_ManagerToReferenceServer/64/1/real_time",
              "BM_BareAsioEcho/64/1/real_time", "items_per_second", "<= 1/0.8"),
    BenchPair("round trips, 64 B, 32 in flight, the server alone: the bare echo's client against the reference server",
              "BM_BareClientToReferenceServer/64/32/real_time", "BM_BareAsioEcho/64/32/real_time", "items_per_second",
              "<= 1/0.9"),
    BenchPair("round trips, 64 B, 32 in flight, the server alone: the Holmfast client against the reference server and a bare echo",
              "BM_ManagerToReferenceServer/64/32/real_time", "BM_ManagerToBareAsioEcho/64/32/real_time",
              "items_per_second", "<= 1/0.9"),
    IdleClients("server, 10,000 idle clients, resident KiB a client against 4 KiB", 10000, "idle", 4, "<= 1"),
    IdleClients("server, 10,000 clients idle after a 64 B echo each, resident KiB a client against 4 KiB", 10000,
                "after_echo", 4, "<= 1"),
    BenchPair("Util.CallMethod against a bare lua_pcall", "BM_CallMethod_UtilCallMethod", "BM_CallMethod_BarePcall",
              "real_time", "<= 1.5"),
    BenchPair("transform.position = v per call against a bare lua_pcall", "BM_SetPosition_PerCall",
              "BM_SetPosition_BarePcall", "real_time", "<= 3"),
    BenchPair("transform.position = v against the same set hand-written in C", "BM_SetPosition_x1000",
              "BM_SetPosition_BareCFunctionx1000", "real_time", "<= 3"),
    BenchPair("10,000 rectangles a frame on a drawing canvas against the bare sprite batch",
              "BM_Rectangles10000_Canvas", "BM_Rectangles10000_SpriteBatch", "real_time", "<= 1.2"),
    BenchPair("ring, 4 KiB blocks, two threads against one, from bytes/s",
              "BM_Ring4KTwoThreads/ring:65536/real_time/threads:2", "BM_Ring4KOneThread/ring:65536",
              "bytes_per_second", "<= 2"),
    # The floor of the row above: the same blocks moved between the same two
    # cores with nothing but a counter per side. What the ring adds is this ratio.
    BenchPair("ring, 4 KiB blocks, two threads against the same blocks copied between two cores, from bytes/s",
              "BM_Ring4KTwoThreads/ring:65536/real_time/threads:2", "BM_Memcpy4KTwoThreads/ring:65536/real_time/threads:2",
              "bytes_per_second", "<= 1.1"),
    BenchPair("frame parser, 64 B bursts, against copy + decipher + queue", "BM_ParseFrames/64/0",
              "BM_CopyDecipherQueue/64", "items_per_second", "<= 1/0.7"),
    # Extraction ends with one syncfs (its files are on the disk when it returns), which tar does not do:
    # the writing alone against tar -xf, and the whole extraction against tar -xf and the same flush.
    BenchPair("UPK extract, 5,120 files, without its flush, against tar -xf",
              "BM_UpkExtract_HolmfastUnflushed/iterations:5/real_time", "BM_UpkExtract_Tar/iterations:5/real_time",
              "real_time", "<= 1.1"),
    BenchPair("UPK extract, 5,120 files, against tar -xf && sync -f", "BM_UpkExtract_Holmfast/iterations:5/real_time",
              "BM_UpkExtract_TarThenSync/iterations:5/real_time", "real_time", "<= 1.1"),
    BenchPair("UPK extract, 5,120 files, against tar -xf", "BM_UpkExtract_Holmfast/iterations:5/real_time",
              "BM_UpkExtract_Tar/iterations:5/real_time", "real_time", "<= 1.1"),
    WholeProcess("player start to first frame, --no-draw, on the demo's package, against luajit -e ''",
                 first_frame("--no-draw"), lambda args: ["luajit", "-e", ""], "wall", "<= 3"),
    WholeProcess("player peak memory to first frame, --no-draw, MiB against 25 MiB",
                 first_frame("--no-draw"), None, "rss", "<= 1", limit=25),
    WholeProcess("player start to first drawn frame, --headless, on the demo's package, against a bare EGL context and one clear",
                 first_frame("--headless"), bare_egl_clear, "wall", "<= 1.5"),
    LobbyMemory("the demo at its lobby, --headless, resident memory against a bare EGL process", "<= 1.5"),
    BenchPair("patch unzip of 16 archives against xargs -P16 of xz -d | tar -x, then sync -f",
              "BM_PatchUnzip_Holmfast/fps:0/iterations:5/real_time",
              "BM_PatchUnzip_XzTarThenSync/iterations:5/real_time", "real_time", "<= 1.1"),
    BenchPair("patch unzip of 16 archives against xargs -P16 of xz -d | tar -x",
              "BM_PatchUnzip_Holmfast/fps:0/iterations:5/real_time", "BM_PatchUnzip_XzTar/iterations:5/real_time",
              "real_time", "<= 1.1"),
]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build", help="the build folder (default: build)")
    parser.add_argument("--runs", type=int, default=5, help="alternating runs per row (default: 5)")
    parser.add_argument("--only", default="", help="run only the rows whose text contains this")
    parser.add_argument("--markdown", action="store_true", help="print a markdown table")
    args = parser.parse_args()
    if not os.path.exists(os.path.join(args.build, "bench", "holmfast-bench")):
        sys.exit(f"compare: no {args.build}/bench/holmfast-bench: build first (make build)")

    rows = [r for r in ROWS if args.only in r.what]
    failed = 0
    if args.markdown:
        print("| What | Holmfast | Peer | Ratio | Target |\n|---|---|---|---|---|")
    for row in rows:
        try:
            ours, peer, ratio = row.measure(args)
        except (RuntimeError, KeyError, FileNotFoundError, subprocess.CalledProcessError) as error:
            print(f"{row.what}: not measured: {error}", file=sys.stderr)
            failed += 1
            continue
        if args.markdown:
            print(f"| {row.what} | {ours:.4g} | {peer:.4g} | {ratio:.2f} | {row.target} |")
        else:
            print(f"{row.what}\n  holmfast {ours:.4g}  peer {peer:.4g}  ratio {ratio:.2f}  (target {row.target})")
        sys.stdout.flush()
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
