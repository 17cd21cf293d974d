#!/usr/bin/env python3
"""Benchmark of the media converter service through velmo_media_cli, run by hand:

    python3 bench/media_converter.py [--bin build/bin] [--runs 5]

On a 5-minute 720p H.264/AAC clip of about 100 MiB in a private downloads tree:
1. The quick split at 90 s and at 30 s against one `ffmpeg -c copy -f segment`
   run of the same lengths (goal: at most 2x at 90 s), beside a bare FFmpeg
   start times the part count (the floor of one FFmpeg run per part).
2. MP3 extraction against a bare `ffmpeg -vn -c:a libmp3lame -q:a 0`
   (goal: at most 1.1x).
Each figure is the median of --runs runs; all are measured in the same run.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SECONDS = 300


def run(arguments, env=None):
    subprocess.run(arguments, check=True, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def median_time(action, runs, before=None):
    times = []
    for _ in range(runs):
        if before:
            before()
        began = time.perf_counter()
        action()
        times.append(time.perf_counter() - began)
    return statistics.median(times)


def make_clip(path):
    run(["ffmpeg", "-y", "-f", "lavfi", "-i", f"testsrc2=duration={SECONDS}:size=1280x720:rate=30",
         "-f", "lavfi", "-i", f"sine=duration={SECONDS}", "-c:v", "libx264", "-preset", "ultrafast",
         "-b:v", "2600k", "-maxrate", "2600k", "-bufsize", "5200k", "-g", "60", "-pix_fmt", "yuv420p",
         "-c:a", "aac", "-b:a", "128k", "-shortest", path])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", default=os.path.join(HERE, "..", "build", "bin"))
    parser.add_argument("--runs", type=int, default=5)
    options = parser.parse_args()
    cli = os.path.abspath(os.path.join(options.bin, "velmo_media_cli"))

    base = tempfile.mkdtemp(prefix="velmo-media-bench-")
    try:
        home = os.path.join(base, "home")
        env = {k: v for k, v in os.environ.items() if not k.startswith("VELMO_") and not k.startswith("XDG_")}
        env.update({"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
                    "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
                    "XDG_CACHE_HOME": os.path.join(home, ".cache"), "TMPDIR": os.path.join(home, "tmp"),
                    "QT_QPA_PLATFORM": "offscreen"})
        for key in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "TMPDIR"):
            os.makedirs(env[key])
        video_dir = os.path.join(home, "Downloads", "VideoDownloader")
        os.makedirs(video_dir)
        source = os.path.join(video_dir, "bench.mp4")
        make_clip(source)
        size_mib = os.path.getsize(source) / 1048576
        parts_dir = os.path.join(video_dir, "bench")
        segments_dir = os.path.join(base, "segments")
        print(f"clip: {SECONDS} s 1280x720 H.264/AAC, {size_mib:.1f} MiB; medians of {options.runs}")

        def clear_parts():
            shutil.rmtree(parts_dir, ignore_errors=True)
            shutil.rmtree(segments_dir, ignore_errors=True)
            os.makedirs(segments_dir)

        start = median_time(lambda: run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                                         "nullsrc=s=16x16:d=0.04", "-f", "null", "-"]), options.runs)
        # "parts" of a video without parts answers none (exit code 1): the CLI's own start and stop.
        cli_start = median_time(lambda: subprocess.run([cli, "parts", source], env=env, stdout=subprocess.DEVNULL,
                                                       stderr=subprocess.DEVNULL), options.runs)
        print(f"bare FFmpeg start: {start:.3f} s; velmo_media_cli start (parts, nothing found): {cli_start:.3f} s")

        for length in (90, 30):
            count = -(-SECONDS // length)
            split = median_time(lambda: run([cli, "split", source, str(length)], env), options.runs, clear_parts)
            segment = median_time(lambda: run(
                ["ffmpeg", "-y", "-loglevel", "error", "-i", source, "-c", "copy", "-f", "segment",
                 "-segment_time", str(length), "-reset_timestamps", "1",
                 os.path.join(segments_dir, "part_%02d.mp4")]), options.runs, clear_parts)
            print(f"split at {length} s ({count} parts): service {split:.3f} s, one segment run {segment:.3f} s, "
                  f"ratio {split / segment:.2f}x; bare start x {count} = {start * count:.3f} s")

        mp3_out = os.path.join(base, "bare.mp3")
        mp3 = median_time(lambda: run([cli, "mp3", source], env), options.runs)
        bare = median_time(lambda: run(["ffmpeg", "-y", "-loglevel", "error", "-i", source, "-vn", "-c:a",
                                        "libmp3lame", "-q:a", "0", mp3_out]), options.runs)
        print(f"mp3: service {mp3:.3f} s, bare ffmpeg {bare:.3f} s, ratio {mp3 / bare:.2f}x")
    finally:
        shutil.rmtree(base, ignore_errors=True)


if __name__ == "__main__":
    main()
