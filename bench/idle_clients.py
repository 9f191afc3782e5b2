#!/usr/bin/env python3
"""Resident memory of holmfast-server holding N idle clients.

Starts the server on a free port, opens N connections to it and waits until
it has accepted them all, then reads its resident memory from /proc: once
with the clients connected and silent, once more after each has sent a 64 B
frame and read its answer (what the server made for those bytes should be
given back). Prints the resident memory before any client and in both
states, and the growth per client.

Usage: bench/idle_clients.py [--server PATH] [--clients N] [--json]
"""
import argparse
import json
import os
import resource
import selectors
import socket
import struct
import subprocess
import sys
import time


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise RuntimeError("no VmRSS in /proc/{pid}/status")


def open_descriptors(pid):
    return len(os.listdir(f"/proc/{pid}/fd"))


def wait_for(what, condition, seconds=60):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            raise RuntimeError(f"timed out waiting for {what}")
        time.sleep(0.05)


def frame(message_id, body):
    # Mark, length (header included), id, body. The server deciphers the body
    # and enciphers it again, so any bytes come back as they went.
    return struct.pack("<HHH", 0xC1E9, len(body) + 6, message_id) + body


def measure(server, clients):
    """{rss_kib_empty, rss_kib_idle, rss_kib_after_echo, clients} of one run."""
    # As the server does for itself: a descriptor per connection.
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if hard != resource.RLIM_INFINITY and clients + 64 > hard:
        raise RuntimeError(f"{clients} clients need more descriptors than the hard limit ({hard})")
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    child = subprocess.Popen([server, "--port", "0"], stdout=subprocess.PIPE, text=True)
    sockets = []
    try:
        line = child.stdout.readline()
        if "listening on" not in line:
            raise RuntimeError(f"the server did not start: {line!r}")
        port = int(line.rsplit(":", 1)[1])
        wait_for("the server to settle", lambda: open_descriptors(child.pid) > 0)
        base = open_descriptors(child.pid)
        empty = resident_kib(child.pid)
        for _ in range(clients):
            s = socket.create_connection(("127.0.0.1", port))
            sockets.append(s)
        wait_for("every connection to be accepted", lambda: open_descriptors(child.pid) >= base + clients)
        time.sleep(0.2)
        idle = resident_kib(child.pid)

        message = frame(9, bytes(range(62)))
        for s in sockets:
            s.sendall(message)
        selector = selectors.DefaultSelector()
        for s in sockets:
            s.setblocking(False)
            selector.register(s, selectors.EVENT_READ, bytearray())
        waiting, deadline = clients, time.monotonic() + 60
        while waiting:
            if time.monotonic() > deadline:
                raise RuntimeError(f"{waiting} answers did not come")
            for key, _ in selector.select(timeout=1):
                key.data.extend(key.fileobj.recv(4096))
                if len(key.data) >= len(message):
                    if key.data != message:
                        raise RuntimeError("an answer is not the frame sent")
                    selector.unregister(key.fileobj)
                    waiting -= 1
        selector.close()
        time.sleep(0.2)
        echoed = resident_kib(child.pid)
        return {"clients": clients, "rss_kib_empty": empty, "rss_kib_idle": idle, "rss_kib_after_echo": echoed}
    finally:
        for s in sockets:
            s.close()
        child.terminate()
        child.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--server", default=os.path.join("build", "apps", "holmfast-server"))
    parser.add_argument("--clients", type=int, default=10000)
    parser.add_argument("--json", action="store_true", help="print the figures as one JSON object")
    args = parser.parse_args()
    figures = measure(args.server, args.clients)
    if args.json:
        print(json.dumps(figures))
        return
    n = figures["clients"]
    for state in ("idle", "after_echo"):
        total = figures[f"rss_kib_{state}"]
        growth = (total - figures["rss_kib_empty"]) / n
        print(f"{state.replace('_', ' ')}: {total / 1024:.1f} MiB resident with {n} clients, "
              f"{growth:.2f} KiB a client (no client: {figures['rss_kib_empty'] / 1024:.1f} MiB)")


if __name__ == "__main__":
    sys.exit(main())
