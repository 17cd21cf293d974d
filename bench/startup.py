#!/usr/bin/python3
"""Time from process start to the first painted frame (offscreen), and resident
memory after start, for Velmo Media beside a bare Qt widget window.

Usage: bench/startup.py [build/bin] [runs]
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

bin_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "build", "bin")
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
probe = os.path.join(bin_dir, "bench_startup")


def measure(mode):
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=home, XDG_RUNTIME_DIR=home)
        start = time.perf_counter()
        proc = subprocess.Popen([probe, mode], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
        first = None
        rss = None
        for line in proc.stdout:
            if line.startswith("first-frame") and first is None:
                first = (time.perf_counter() - start) * 1000
            elif line.startswith("rss-kb"):
                rss = int(line.split()[1])
        proc.wait()
        return first, rss


for mode in ("bare", "app"):
    measure(mode)  # warm the page cache
results = {mode: [measure(mode) for _ in range(runs)] for mode in ("bare", "app")}
for mode, values in results.items():
    frames = [v[0] for v in values]
    rss = [v[1] for v in values]
    print(f"{mode:5s} first frame median {statistics.median(frames):7.1f} ms  "
          f"resident after start median {statistics.median(rss) / 1024:6.1f} MiB")
bare_frame = statistics.median(v[0] for v in results["bare"])
app_frame = statistics.median(v[0] for v in results["app"])
bare_rss = statistics.median(v[1] for v in results["bare"])
app_rss = statistics.median(v[1] for v in results["app"])
print(f"ratio app/bare: first frame {app_frame / bare_frame:.2f}, resident memory {app_rss / bare_rss:.2f}")
