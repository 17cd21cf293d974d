#!/usr/bin/env python3
"""Benchmark of the download engine stand-in, run by hand:

    desktop_engine/.venv/bin/python3 bench/engine_bench.py [--size-mb 1024] [--runs 5]

1. Inspection: getVideoInfo of a local link through the running engine (the
   second and later calls of the same link, and a new link in the warm
   engine), against `yt-dlp -J` of the same link measured in the same run.
   Target: the warm call under a tenth of `yt-dlp -J`.
2. Download throughput from the local Range server: downloadVideo of a large
   file against `curl` of the same file. Target: at least 0.9 of curl.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "py"))

from engine_harness import EngineProcess, make_clip  # noqa: E402

SERVER = os.path.join(HERE, "..", "tests", "fakes", "range_http_server.py")


def timed(action):
    began = time.perf_counter()
    value = action()
    return time.perf_counter() - began, value


def start_server(folder):
    server = subprocess.Popen([sys.executable, SERVER, "--dir", folder, "--port", "0"], stdout=subprocess.PIPE)
    return server, int(server.stdout.readline())


def bench_inspection(engine, base_url, runs):
    url = f"{base_url}/clip0.mp4"
    first, info = timed(lambda: engine.result("getVideoInfo", {"url": url}))
    assert info["status"] == "SUCCESS", info
    again = [timed(lambda: engine.result("getVideoInfo", {"url": url}))[0] for _ in range(runs)]
    fresh = [timed(lambda i=i: engine.result("getVideoInfo", {"url": f"{base_url}/clip{i}.mp4"}))[0]
             for i in range(1, runs + 1)]
    cli = [timed(lambda: subprocess.run(["yt-dlp", "-J", url], check=True, capture_output=True))[0]
           for _ in range(runs)]
    warm, reference = statistics.median(again), statistics.median(cli)
    print("inspection of a local .mp4 link (medians of %d runs)" % runs)
    print(f"  engine, first call after start: {first * 1000:8.1f} ms")
    print(f"  engine, same link again:        {warm * 1000:8.1f} ms")
    print(f"  engine, new link, warm engine:  {statistics.median(fresh) * 1000:8.1f} ms")
    print(f"  yt-dlp -J:                      {reference * 1000:8.1f} ms")
    print(f"  ratio same link / yt-dlp -J:    {warm / reference:8.3f}  (target < 0.1)")


def bench_download(engine, base_url, root, size, runs, verbose):
    """Alternating runs, each file deleted at once so neither leaves dirty
    pages to slow the other down; other load on the machine shows in the
    medians, the best runs show what the path itself can do."""
    url = f"{base_url}/big.mp4"
    target = os.path.join(root, "curl.bin")
    engine_times, curl_times = [], []
    for _ in range(runs):
        seconds, result = timed(lambda: engine.result("downloadVideo", {"url": url, "outputPath": root},
                                                      timeout=600))
        assert result["status"] == "SUCCESS" and not result["isExisting"], result
        os.remove(result["filePath"])
        engine_times.append(seconds)
        seconds, _ = timed(lambda: subprocess.run(["curl", "-s", "-o", target, url], check=True))
        os.remove(target)
        curl_times.append(seconds)
    mib = size / (1 << 20)
    if verbose:
        print("  engine s:", " ".join(f"{t:.3f}" for t in engine_times))
        print("  curl s:  ", " ".join(f"{t:.3f}" for t in curl_times))
    rates = {name: (mib / statistics.median(times), mib / min(times))
             for name, times in (("engine", engine_times), ("curl", curl_times))}
    print(f"download of {size >> 20} MiB from the local server ({runs} runs; median, best)")
    print("  engine downloadVideo: {:8.1f} MiB/s {:8.1f} MiB/s".format(*rates["engine"]))
    print("  curl:                 {:8.1f} MiB/s {:8.1f} MiB/s".format(*rates["curl"]))
    print("  ratio engine / curl:  {:8.3f}       {:8.3f}  (target >= 0.9)".format(
        rates["engine"][0] / rates["curl"][0], rates["engine"][1] / rates["curl"][1]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--size-mb", type=int, default=1024)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--verbose", action="store_true", help="print every run's seconds")
    args = parser.parse_args()
    base = tempfile.mkdtemp(prefix="velmo-engine-bench-")
    served, root, home = (os.path.join(base, n) for n in ("served", "Downloads", "home"))
    for folder in (served, root, home):
        os.makedirs(folder)
    make_clip(os.path.join(served, "clip0.mp4"))
    for i in range(1, args.runs + 1):
        shutil.copy(os.path.join(served, "clip0.mp4"), os.path.join(served, f"clip{i}.mp4"))
    size = args.size_mb << 20
    with open(os.path.join(served, "big.mp4"), "wb") as big:
        for _ in range(args.size_mb):
            big.write(os.urandom(1 << 20))
    server, port = start_server(served)
    engine = EngineProcess(home)
    try:
        engine.wait_ready()
        base_url = f"http://127.0.0.1:{port}"
        bench_inspection(engine, base_url, args.runs)
        bench_download(engine, base_url, root, size, args.runs, args.verbose)
    finally:
        engine.stop()
        server.kill()
        server.wait()
        shutil.rmtree(base, ignore_errors=True)


if __name__ == "__main__":
    main()
