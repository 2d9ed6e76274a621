#!/usr/bin/env python3
"""Runs the measurements of a Release build and writes one JSON of figures, each with its unit,
its goal and whether it met it, plus a PNG of the frame-time distributions beside it.

Called by scripts/bench, which builds first:
    python3 tools/bench/run.py --build BUILD_DIR --out FILE.json [--long] [--startup-runs N]

Sections (in this order in the file): machine, figures, games, rss, google_benchmark.
Only the Python standard library is used.
"""
import argparse
import json
import os
import platform
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
REPO = HERE.parent.parent

FRAME_GOAL_US = 8000.0  # half the 60 Hz budget, rasterising included
UPDATE_GOAL_US = 500.0
STARTUP_GOAL_MS = 250.0
RSS_GOAL_KB = 120 * 1024
IDLE_GOAL_PCT = 2.0  # of one core, on a still menu
# Per game on the software renderer, in the frame thread's CPU time: (statistic, over what, goal us).
GAME_FRAME_GOALS = {"popit": ("p50", "played", 1500.0), "maze": ("p99", "busiest", 8000.0)}
OTHER_GAME_GOAL = ("p95", "busiest", 4000.0)
RSS_FLAT_GOAL_MB = 5.0
XVFB_DISPLAY = ":93"
XVFB_SETTLE_S = 4.0  # after the first frame, before idle CPU is measured
XVFB_IDLE_S = 10.0
WINDOW_SECONDS = 2.0  # "the busiest moment": the 2 s of game time with the costliest frames
WARMUP_SECONDS = 3.0  # the start (menu built, first tap into the game) is the cold start's figure, not a game's
EXIT_SECONDS = 3.0  # and the way back to the menu at the end is the menu's
SIZE = "1280x800"

# Each game at its busiest: the plan that reaches that moment, and what the moment is.
GAMES = [
    ("memory", "memory:element_set_1:20,rounds=2", "20 cards mid-turn, balloons at the end of a board"),
    ("maze", "maze:forest:circle,rounds=2", "the walk with its particles, then the basket catch"),
    ("popit", "popit:hexagon,pops=12", "the hexagon board during a slide"),
    ("shadows", "shadows:element_set_1,rounds=3", "drag and drop, the win effect"),
    ("halves", "halves:element_set_2,rounds=3", "drag and drop, the win effect"),
    ("feed", "feed:element_set_2,rounds=3", "drag and drop, the win effect"),
    ("houses", "houses,rounds=3", "drag and drop, the win effect"),
    ("scratch", "scratch,rounds=2", "rubbing the cover off (stamp and mask upload each frame)"),
    ("numbers", "numbers,rounds=3", "boxes on parachutes, the number keys"),
]

# Google Benchmark binaries, relative to the build; missing ones are listed as skipped.
BENCHMARKS = [
    ("frame_bench", "bench/frame_bench"),
    ("asset_bench", "bench/asset_bench"),
    ("speech_bench", "bench/speech_bench"),
    ("scratch_bench", "tests/games/scratch/views/game_scratch_views_bench"),
    ("tween_bench", "tests/engine/tween/engine_tween_bench"),
    ("mesh3d_bench", "tests/engine/mesh3d/engine_mesh3d_bench"),
    ("tts_bench", "tests/engine/tts/tts_bench"),
]


def log(text):
    print(f"bench: {text}", file=sys.stderr, flush=True)


def percentile(sorted_values, q):
    """The same order statistic as the game's report (nearest rank on n-1)."""
    if not sorted_values:
        return 0.0
    i = min(len(sorted_values) - 1, int(q * (len(sorted_values) - 1) + 0.5))
    return sorted_values[i]


def stats(values):
    s = sorted(values)
    return {"p50": percentile(s, 0.5), "p95": percentile(s, 0.95), "p99": percentile(s, 0.99),
            "max": s[-1] if s else 0.0, "mean": statistics.fmean(s) if s else 0.0, "n": len(s)}


def busiest_window(times, values, seconds):
    """The window of `seconds` of game time with the highest mean; (start_s, end_s, values in it)."""
    if not values:
        return 0.0, 0.0, []
    best, best_sum, j, running = (0, 0), -1.0, 0, 0.0
    for i in range(len(values)):
        running += values[i]
        while times[i] - times[j] > seconds:
            running -= values[j]
            j += 1
        # Only full windows compete, unless the whole run is shorter than one.
        if times[i] - times[0] >= seconds or i == len(values) - 1:
            mean = running / (i - j + 1)
            if mean > best_sum:
                best_sum, best = mean, (j, i)
    a, b = best
    return times[a], times[b], values[a:b + 1]


def read_frames(csv_path):
    rows = {"game_s": [], "update_us": [], "frame_cpu_us": [], "frame_thread_us": []}
    with open(csv_path) as f:
        header = f.readline().strip().split(",")
        for line in f:
            parts = line.rstrip("\n").split(",")
            record = dict(zip(header, parts))
            rows["game_s"].append(float(record["game_s"] or 0))
            rows["update_us"].append(float(record["update_us"]))
            rows["frame_cpu_us"].append(float(record["frame_cpu_us"]))
            if record.get("frame_thread_us"):
                rows["frame_thread_us"].append(float(record["frame_thread_us"]))
    return rows


def figure(name, value, unit, goal=None, op="<=", note="", command=""):
    passed = None
    if goal is not None and value is not None:
        passed = value <= goal if op == "<=" else value >= goal
    entry = {"name": name, "value": None if value is None else round(value, 3), "unit": unit,
             "goal": goal, "goal_op": op if goal is not None else None, "pass": passed}
    if note:
        entry["note"] = note
    if command:
        entry["command"] = command
    return entry


def game_command(binary, plan, report, frames, data_dir, extra=()):
    return [str(binary), "--headless", "--size", SIZE, "--autoplay", plan, "--report", str(report),
            "--frame-times", str(frames), "--data-dir", str(data_dir), *extra]


def shell_line(cmd):
    return " ".join(c if " " not in c else f"'{c}'" for c in cmd)


def relative_command(cmd, build):
    text = shell_line(cmd)
    return text.replace(str(build) + "/", "BUILD/")


def run_startup(binary, work, runs, build):
    values = []
    for i in range(runs):
        report = work / f"startup_{i}.json"
        cmd = [str(binary), "--headless", "--size", SIZE, "--seconds", "0.05", "--report", str(report),
               "--data-dir", str(work / "startup-data")]
        subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
        try:
            values.append(json.loads(report.read_text())["startup_ms"])
        except (OSError, ValueError, KeyError):
            log(f"startup run {i} wrote no report")
    cmd[cmd.index("--report") + 1] = "r.json"
    cmd[cmd.index("--data-dir") + 1] = "DATA"
    return values, relative_command(cmd, build)


def run_game(binary, name, plan, moment, work, build, repeat=1):
    """The plan's run, or with repeat > 1 the one of them least slowed by the rest of the machine."""
    best, medians = None, []
    for i in range(repeat):
        result, frames = run_game_once(binary, name, plan, moment, work, build, i)
        if frames is None:
            return result, None
        medians.append(round(result["frame_cpu_us"]["p50"], 1))
        if best is None or result["frame_cpu_us"]["p50"] < best[0]["frame_cpu_us"]["p50"]:
            best = (result, frames)
    if repeat > 1:
        best[0]["runs_p50_us"] = medians
    return best


def run_game_once(binary, name, plan, moment, work, build, index):
    report, frames = work / f"{name}-{index}.json", work / f"{name}-{index}.csv"
    cmd = game_command(binary, plan, report, frames, work / f"{name}-{index}-data")
    started = time.monotonic()
    proc = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=1800)
    wall = time.monotonic() - started
    shown = game_command(Path(str(binary)), plan, "r.json", f"{name}.csv", "DATA")
    result = {"plan": plan, "moment": moment, "exit_status": proc.returncode, "wall_s": round(wall, 2),
              "command": relative_command(shown, build)}
    if proc.returncode != 0 or not frames.exists():
        tail = (proc.stderr or "").strip().splitlines()[-3:]
        result["failed"] = " / ".join(tail) or f"exit status {proc.returncode}"
        return result, None
    data = json.loads(report.read_text())
    rows = read_frames(frames)
    result["report"] = {k: data.get(k) for k in ("startup_ms", "frames", "game_seconds", "frame_cpu_us",
                                                 "update_us", "peak_rss_kb", "errors", "warnings")}
    result["frame_cpu_us"] = stats(rows["frame_cpu_us"])
    result["update_us"] = stats(rows["update_us"])
    if rows["frame_thread_us"]:
        result["frame_thread_us"] = stats(rows["frame_thread_us"])
    times = rows["game_s"]
    start = next((i for i, t in enumerate(times) if t >= WARMUP_SECONDS), 0)
    end = next((i for i in range(len(times) - 1, -1, -1) if times[i] <= times[-1] - EXIT_SECONDS), len(times) - 1) + 1
    if end - start < 2:
        start, end = 0, len(times)
    for key in ("frame_cpu_us", "update_us", "frame_thread_us"):
        if not rows[key] or len(rows[key]) != len(times):
            continue
        a, b, inside = busiest_window(times[start:end], rows[key][start:end], WINDOW_SECONDS)
        result.setdefault("busiest", {})[key] = {"from_s": round(a, 2), "to_s": round(b, 2), **stats(inside)}
        result.setdefault("played", {})[key] = stats(rows[key][start:end])
    return result, frames


def sample_rss(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def run_rss(binary, plan, seconds, work, tag, build, frames_out=None):
    """One autoplay of `seconds` game seconds, its RSS sampled from outside every 0.2 s of wall time.
    With frames_out, its frame times too: whether frames get slower over a long session."""
    report = work / f"rss-{tag}.json"
    cmd = [str(binary), "--headless", "--size", SIZE, "--autoplay", plan, "--seconds", str(seconds),
           "--report", str(report), "--data-dir", str(work / f"rss-{tag}-data")]
    if frames_out:
        cmd += ["--frame-times", str(frames_out)]
    # The log goes to a file: a pipe nobody reads until the end would fill and stall the game.
    log_path = work / f"rss-{tag}.log"
    with open(log_path, "w") as log_file:
        proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=log_file)
        samples, started = [], time.monotonic()
        while proc.poll() is None:
            kb = sample_rss(proc.pid)
            if kb:
                samples.append((round(time.monotonic() - started, 2), kb))
            time.sleep(0.2)
    err = log_path.read_text(errors="replace")[-4000:]
    out = {"plan": plan, "game_seconds_asked": seconds, "exit_status": proc.returncode,
           "command": relative_command(cmd[:cmd.index("--report")] + ["--report", "r.json"], build)}
    try:
        data = json.loads(report.read_text())
        out["peak_rss_kb"] = data["peak_rss_kb"]
        out["game_seconds"] = data["game_seconds"]
        out["errors"] = data["errors"]
    except (OSError, ValueError, KeyError):
        out["failed"] = " / ".join(err.strip().splitlines()[-3:]) or f"exit status {proc.returncode}"
        return out
    # A plan cut short by --seconds ends "not completed": that is the point here, not a failure.
    if out["game_seconds"] + 0.1 < seconds and proc.returncode != 0:
        out["failed"] = " / ".join(err.strip().splitlines()[-3:]) or f"exit status {proc.returncode}"
    if len(samples) >= 10:
        # Over the second half: by then a long run has been through every game at least once, so
        # growth there is what a session keeps adding, not content seen for the first time.
        n = len(samples)
        middle = statistics.median(kb for _, kb in samples[n * 45 // 100: n * 55 // 100 + 1])
        late = statistics.median(kb for _, kb in samples[n * 9 // 10:])
        out["rss_at_half_kb"] = middle
        out["rss_at_end_kb"] = late
        out["growth_kb"] = late - middle
    out["samples"] = samples[:: max(1, len(samples) // 200)]
    return out


def proc_cpu_seconds(pid):
    """User and system CPU of a process (all its threads), in seconds."""
    try:
        fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    except (OSError, IndexError, ValueError):
        return None


class Xvfb:
    """A virtual X display with a one-colour root, so the first-frame helper sees a window's own pixels."""

    def __init__(self, work):
        self.proc = subprocess.Popen(["Xvfb", XVFB_DISPLAY, "-screen", "0", SIZE + "x24", "-br", "-nolisten", "tcp"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while not Path(f"/tmp/.X11-unix/X{XVFB_DISPLAY[1:]}").exists() and time.monotonic() < deadline:
            time.sleep(0.05)
        self.env = dict(os.environ, DISPLAY=XVFB_DISPLAY, HOME=str(work / "home"), XDG_RUNTIME_DIR=str(work / "run"),
                        SDL_AUDIODRIVER="dummy")
        self.env.pop("SDL_VIDEODRIVER", None)
        for d in ("home", "run"):
            (work / d).mkdir(exist_ok=True, mode=0o700)

    def close(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)


def build_firstframe(work):
    exe = work / "firstframe"
    proc = subprocess.run(["cc", "-O2", "-o", str(exe), str(HERE / "firstframe.c"), "-lX11"],
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    return exe if proc.returncode == 0 else None


def run_windowed(helper, display, cmd):
    """One start on the virtual display: window mapped and first picture (ms from exec), then the process's
    CPU over a still stretch, as % of one core."""
    proc = subprocess.run([str(helper), "60", *cmd], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                          env=display.env, timeout=120)
    try:
        seen = json.loads(proc.stdout.strip().splitlines()[-1])
    except (IndexError, ValueError):
        return {"failed": f"no first frame (status {proc.returncode})"}
    pid = seen.pop("pid")
    try:
        time.sleep(XVFB_SETTLE_S)
        a, t0 = proc_cpu_seconds(pid), time.monotonic()
        time.sleep(XVFB_IDLE_S)
        b, t1 = proc_cpu_seconds(pid), time.monotonic()
        if a is not None and b is not None:
            seen["idle_cpu_pct"] = 100 * (b - a) / (t1 - t0)
    finally:
        try:
            os.kill(pid, 15)
            deadline = time.monotonic() + 5
            while proc_cpu_seconds(pid) is not None and time.monotonic() < deadline:
                time.sleep(0.05)
            os.kill(pid, 9)
        except OSError:
            pass
    if seen.get("first_frame_ms", -1) < 0:
        seen["failed"] = "no first frame within 60 s"
    return seen


def run_xvfb(binary, work, runs, peers):
    """Tumbledew (and with peers, GCompris) started in turn on one virtual display, interleaved."""
    helper = build_firstframe(work)
    if helper is None or not shutil.which("Xvfb"):
        return None, "needs Xvfb, a C compiler and libx11-dev (scripts/deps installs them)"
    programs = {"tumbledew": [str(binary), "--size", SIZE, "--data-dir", str(work / "xvfb-data")]}
    if peers:
        gcompris = shutil.which("gcompris-qt") or "/usr/games/gcompris-qt"
        if not Path(gcompris).exists():
            return None, "--peers needs gcompris-qt (scripts/bench --peers installs it)"
        programs["gcompris"] = [gcompris, "-w", "-m", "--software-renderer"]
    display = Xvfb(work)
    runs_of = {name: [] for name in programs}
    try:
        for i in range(runs):
            for name, cmd in programs.items():
                log(f"xvfb {name} run {i + 1}/{runs}")
                runs_of[name].append(run_windowed(helper, display, cmd))
    finally:
        display.close()
    summary = {}
    for name, results in runs_of.items():
        good = [r for r in results if "failed" not in r]
        summary[name] = {"runs": results}
        for key in ("mapped_ms", "first_frame_ms", "cpu_ms_to_first_frame", "idle_cpu_pct"):
            values = [r[key] for r in good if key in r]
            if values:
                summary[name][key] = statistics.median(values)
    summary["command"] = ("tools/bench/firstframe 60 PROGRAM... on Xvfb " + XVFB_DISPLAY + " -screen 0 " + SIZE +
                          "x24 -br; tumbledew: " + shell_line(programs["tumbledew"]).replace(str(work), "WORK") +
                          ("; gcompris: " + shell_line(programs["gcompris"]) if peers else ""))
    return summary, None


def run_web(runs):
    """The browser build's load and idle figures (tools/bench/web_bench.mjs), if it is built."""
    if not (REPO / "build-web" / "dist" / "index.html").exists():
        return None, "no browser build (scripts/web-build)"
    if not (REPO / "tests" / "web" / "node_modules" / "playwright-core").exists():
        return None, "no playwright-core (cd tests/web && npm ci)"
    proc = subprocess.run(["node", str(HERE / "web_bench.mjs"), "--runs", str(runs)], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True, timeout=1800)
    try:
        return json.loads(proc.stdout.strip().splitlines()[-1]), None
    except (IndexError, ValueError):
        return None, " / ".join(proc.stderr.strip().splitlines()[-3:]) or f"exit status {proc.returncode}"


def plan_is_known(binary, plan, work):
    proc = subprocess.run([str(binary), "--headless", "--autoplay", plan, "--seconds", "0.02",
                           "--data-dir", str(work / "probe-data")],
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, timeout=120)
    return proc.returncode != 2


def run_benchmarks(build, work):
    results, skipped = {}, {}
    for name, rel in BENCHMARKS:
        exe = build / rel
        if not exe.exists():
            skipped[name] = f"{rel} is not built"
            continue
        out = work / f"{name}.json"
        cmd = [str(exe), "--benchmark_format=json", f"--benchmark_out={out}", "--benchmark_out_format=json",
               "--benchmark_min_time=0.3"]
        log(f"{name}")
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
        proc = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, env=env,
                              timeout=1800)
        if proc.returncode != 0 or not out.exists():
            skipped[name] = " / ".join(proc.stderr.strip().splitlines()[-3:]) or f"exit status {proc.returncode}"
            continue
        data = json.loads(out.read_text())
        keep = ("name", "real_time", "cpu_time", "time_unit", "iterations", "label")
        rows = []
        for b in data.get("benchmarks", []):
            row = {k: b[k] for k in keep if k in b}
            extra = {k: v for k, v in b.items() if k not in keep and isinstance(v, (int, float))
                     and k not in ("family_index", "per_family_instance_index", "repetitions",
                                   "repetition_index", "threads")}
            row.update(extra)
            rows.append(row)
        results[name] = {"command": f"BUILD/{rel} --benchmark_format=json", "benchmarks": rows}
    return results, skipped


def bench_row(results, binary, prefix):
    for row in results.get(binary, {}).get("benchmarks", []):
        if row["name"].startswith(prefix):
            return row
    return None


def in_ms(row, key="real_time"):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[row.get("time_unit", "ns")]
    return row[key] * scale


def machine_info():
    info = {"python": platform.python_version(), "system": platform.platform(), "cpus": os.cpu_count()}
    try:
        for line in open("/proc/cpuinfo"):
            if line.startswith("model name"):
                info["cpu"] = line.split(":", 1)[1].strip()
                break
    except OSError:
        pass
    try:
        info["load_average_at_start"] = list(os.getloadavg())
    except OSError:
        pass
    return info


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", required=True, type=Path)
    ap.add_argument("--out", required=True, type=Path)
    ap.add_argument("--long", action="store_true", help="kept for old command lines: the long autoplay runs 30 minutes anyway")
    ap.add_argument("--rss-seconds", type=float, help="game seconds of the long autoplay (default 1800)")
    ap.add_argument("--startup-runs", type=int, default=9)
    ap.add_argument("--repeat", type=int, default=1,
                    help="runs of each game; the one least slowed by other programs counts (by its median frame)")
    ap.add_argument("--only", help="comma-separated sections: benchmarks,startup,xvfb,web,games,rss")
    ap.add_argument("--web-runs", type=int, default=3, help="page loads of each browser profile")
    ap.add_argument("--peers", action="store_true", help="the xvfb section runs GCompris too, interleaved")
    ap.add_argument("--peer-runs", type=int, default=8, help="starts of each program in the xvfb section")
    args = ap.parse_args()
    build = args.build.resolve()
    binary = build / "app" / "tumbledew"
    if not binary.exists():
        sys.exit(f"bench: no game binary at {binary}")
    only = set(args.only.split(",")) if args.only else {"benchmarks", "startup", "xvfb", "web", "games", "rss"}
    out = args.out.resolve()
    out.parent.mkdir(parents=True, exist_ok=True)
    frames_dir = out.with_name(out.stem + "-frames")
    frames_dir.mkdir(exist_ok=True)
    os.environ.setdefault("SDL_VIDEODRIVER", "dummy")
    os.environ.setdefault("SDL_AUDIODRIVER", "dummy")

    result = {"machine": machine_info(), "method": {
        "size": SIZE, "renderer": "SDL software, headless (--headless)",
        "busiest": f"per game, the {WINDOW_SECONDS:g} s of game time with the highest mean of the figure, leaving out "
                   f"the first {WARMUP_SECONDS:g} s (start, menu) and the last {EXIT_SECONDS:g} s (back to the menu); "
                   "its p95 is judged against the goal",
        "frame_cpu_us": "wall time of a whole frame (update and drawing), as the --frame-times column; the "
                        "report's field of that name is the frame thread's CPU time, frame_wall_us its wall time",
        "frame_thread_us": "the frame thread's CPU time over the same span: less swayed by a busy machine",
        "repeat": args.repeat}, "figures": [], "games": {}, "rss": {}, "google_benchmark": {}, "skipped": {}}
    figures = result["figures"]
    with tempfile.TemporaryDirectory(prefix="tumbledew-bench-") as tmp:
        work = Path(tmp)

        if "startup" in only:
            log(f"cold start x{args.startup_runs}")
            values, cmd = run_startup(binary, work, args.startup_runs, build)
            result["startup_runs_ms"] = [round(v, 1) for v in values]
            figures.append(figure("startup_ms (median of %d)" % len(values),
                                  statistics.median(values) if values else None, "ms", STARTUP_GOAL_MS,
                                  note="process start to the first frame of the interactive menu", command=cmd))

        if "xvfb" in only:
            xvfb, why = run_xvfb(binary, work, args.peer_runs if args.peers else max(3, args.peer_runs // 2),
                                 args.peers)
            if xvfb is None:
                result["skipped"]["xvfb"] = why
            else:
                result["xvfb"] = xvfb
                ours = xvfb["tumbledew"]
                note = (f"native window on Xvfb {SIZE}, median of {len(ours['runs'])} starts; first picture: the "
                        "window's pixels (sampled on an 8 px grid every 2 ms) stop being one colour")
                figures.append(figure("xvfb: first non-blank frame from exec", ours.get("first_frame_ms"), "ms",
                                      STARTUP_GOAL_MS, note=note, command=xvfb["command"]))
                figures.append(figure("xvfb: process CPU up to the first non-blank frame", ours.get("cpu_ms_to_first_frame"),
                                      "ms", STARTUP_GOAL_MS, note="all threads' CPU time from exec to the first "
                                      "picture: the start-up's cost without the time other programs took",
                                      command=xvfb["command"]))
                figures.append(figure("xvfb: idle CPU on the still menu", ours.get("idle_cpu_pct"), "% of a core",
                                      IDLE_GOAL_PCT, note=f"process CPU over {XVFB_IDLE_S:g} s, from "
                                      f"{XVFB_SETTLE_S:g} s after the first frame", command=xvfb["command"]))
                peer = xvfb.get("gcompris")
                if peer:
                    figures.append(figure("xvfb: GCompris first non-blank frame from exec", peer.get("first_frame_ms"),
                                          "ms", note="interleaved with ours, same display", command=xvfb["command"]))
                    figures.append(figure("xvfb: GCompris idle CPU on its still menu", peer.get("idle_cpu_pct"),
                                          "% of a core", command=xvfb["command"]))
                    for key, label, goal in (("idle_cpu_pct", "idle CPU, ours / GCompris's", 1.0),
                                             ("first_frame_ms", "first frame, ours / GCompris's", None)):
                        if ours.get(key) is not None and peer.get(key):
                            figures.append(figure(f"xvfb: {label}", ours[key] / peer[key], "ratio", goal,
                                                  note="medians of interleaved starts in one run",
                                                  command=xvfb["command"]))
        if "web" in only:
            web, why = run_web(args.web_runs)
            if web is None:
                result["skipped"]["web"] = why
            else:
                result["web"] = web
                command = f"node tools/bench/web_bench.mjs --runs {args.web_runs}"
                for key, label, goal in (("phone", "phone, 127.0.0.1", 1000.0), ("tablet", "tablet, 127.0.0.1", 1000.0),
                                         ("phone_4g_cpu4x", "phone, emulated 4G, 4x slower CPU", 4000.0),
                                         ("tablet_4g_cpu4x", "tablet, emulated 4G, 4x slower CPU", 4000.0)):
                    figures.append(figure(f"browser: page load to the interactive menu, {label}",
                                          web["load_ms"][key]["median"], "ms", goal, note="headless Chromium, "
                                          f"median of {args.web_runs}; 4G is 9 Mbit/s down, 60 ms", command=command))
                figures.append(figure("browser: page main-thread CPU on the still menu", web["idle"]["cpu_pct"],
                                      "% of a core", IDLE_GOAL_PCT, note="ThreadTime (CPU) of the page's performance "
                                      f"metrics over {web['idle']['seconds']} s", command=command))

        if "games" in only:
            for name, plan, moment in GAMES:
                log(f"game {name}: {plan}")
                game, frames = run_game(binary, name, plan, moment, work, build, args.repeat)
                result["games"][name] = game
                if frames is None:
                    result["skipped"][f"game {name}"] = game["failed"]
                    continue
                (frames_dir / f"{name}.csv").write_bytes(frames.read_bytes())
                busiest = game["busiest"]
                window = busiest["frame_cpu_us"]
                figures.append(figure(f"{name}: frame_cpu_us p95, busiest {WINDOW_SECONDS:g} s", window["p95"], "us",
                                      FRAME_GOAL_US, note=f"{moment}; game time {window['from_s']}-{window['to_s']} s "
                                      f"(the first {WARMUP_SECONDS:g} s and last {EXIT_SECONDS:g} s left out); "
                                      f"whole run p95 {game['frame_cpu_us']['p95']:.0f} us",
                                      command=game["command"]))
                window = busiest["update_us"]
                figures.append(figure(f"{name}: update_us p95, busiest {WINDOW_SECONDS:g} s", window["p95"], "us",
                                      UPDATE_GOAL_US, note=f"game time {window['from_s']}-{window['to_s']} s; "
                                      f"whole run p95 {game['update_us']['p95']:.0f} us", command=game["command"]))
                if "frame_thread_us" in busiest:
                    stat, over, goal = GAME_FRAME_GOALS.get(name, OTHER_GAME_GOAL)
                    sample = (busiest if over == "busiest" else game["played"])["frame_thread_us"]
                    figures.append(figure(f"{name}: frame thread CPU {stat}, {over}", sample[stat], "us", goal,
                                          note="the game's own goal on the software renderer at " + SIZE +
                                          ("; busiest 2 s" if over == "busiest" else "; the whole game, start and "
                                           "exit left out"), command=game["command"]))
                    window = busiest["frame_thread_us"]
                    figures.append(figure(f"{name}: frame thread CPU p95, busiest {WINDOW_SECONDS:g} s", window["p95"],
                                          "us", FRAME_GOAL_US, note="the frame thread's own CPU time: what a busy "
                                          "machine's other programs do not inflate", command=game["command"]))

        if "benchmarks" in only:
            bench, skipped = run_benchmarks(build, work)
            result["google_benchmark"] = bench
            result["skipped"].update({f"benchmark {k}": v for k, v in skipped.items()})
            row = bench_row(bench, "scratch_bench", "BM_BrushStamp/1000/700")
            if row:
                figures.append(figure("scratch: brush stamp + mask and cover copy (1000x700)", in_ms(row, "cpu_time") * 1000,
                                      "us", note="part of every rubbing frame; no goal of its own (the scratch "
                                      "frame figures carry it)", command="BUILD/" + BENCHMARKS[3][1]))
            row = bench_row(bench, "scratch_bench", "BM_FillCheck/1000/700")
            if row:
                figures.append(figure("scratch: fill check over a covered 1000x700 mask", in_ms(row, "cpu_time") * 1000,
                                      "us", note="no goal of its own", command="BUILD/" + BENCHMARKS[3][1]))
            for prefix, label in (("BM_SpeechClipFirst", "speech: clip, first use (decoded in Speak)"),
                                  ("BM_SpeechClipKept", "speech: clip, already decoded"),
                                  ("BM_SpeechLive", "speech: live sentence (espeak-ng worker)")):
                row = bench_row(bench, "speech_bench", prefix)
                if row:
                    figures.append(figure(label, in_ms(row), "ms", note="Speak to the output playing; no goal set",
                                          command="BUILD/bench/speech_bench"))
            if "speech_bench" not in bench:
                figures.append(figure("speech latency", None, "ms",
                                      note="skipped: " + skipped.get("speech_bench", "no speech bench")))
            row = bench_row(bench, "asset_bench", "BM_LoadWholeCatalog")
            if row:
                figures.append(figure("asset load: whole catalog", in_ms(row), "ms",
                                      note=f"{int(row.get('entries', 0))} entries, {int(row.get('failed', 0))} failed, "
                                      f"over {int(row.get('frames', 0))} frames at the store's decode budget; no goal set",
                                      command="BUILD/bench/asset_bench"))
                figures.append(figure("asset load: worst frame of it", row.get("worst_frame_ms"), "ms",
                                      FRAME_GOAL_US / 1000, note="a load spreads over frames; none may break the "
                                      "frame goal", command="BUILD/bench/asset_bench"))
            row = bench_row(bench, "frame_bench", "BM_BusyFrame/1")
            if row:
                figures.append(figure("synthetic busy frame (240 turning sprites, particles, texts)", in_ms(row, "cpu_time"),
                                      "ms", note="a stress scene no game draws; no goal", command="BUILD/bench/frame_bench"))

        if "rss" in only:
            seconds = args.rss_seconds or 1800.0
            if plan_is_known(binary, "all,rounds=100000", work):
                plans = [("all", "all,rounds=100000", seconds)]
                result["rss_note"] = ("one process plays every game kind in turn ('all') for 30 minutes of game time "
                                      "(--rss-seconds to change it); the headless clock runs as fast as frames allow")
            else:
                result["skipped"]["rss: one process over all games"] = (
                    "the autoplayer has no 'all' plan yet: each game ran in its own process for an equal share")
                plans = [(name, plan.split(",")[0] + ",rounds=100000", seconds / len(GAMES)) for name, plan, _ in GAMES]
            peak, worst_growth = 0, None
            for tag, plan, secs in plans:
                log(f"rss {tag}: {secs:.0f} game seconds")
                long_frames = frames_dir / "long-run.csv" if tag == "all" else None
                run = run_rss(binary, plan, secs, work, tag, build, long_frames)
                result["rss"][tag] = run
                if "failed" in run:
                    result["skipped"][f"rss {tag}"] = run["failed"]
                    if "peak_rss_kb" not in run:
                        continue
                peak = max(peak, run["peak_rss_kb"])
                if "growth_kb" in run and (worst_growth is None or run["growth_kb"] > worst_growth[1]):
                    worst_growth = (tag, run["growth_kb"], run["rss_at_half_kb"])
            total = sum(s for _, _, s in plans)
            figures.append(figure(f"peak RSS, {total / 60:g} min of autoplay", peak / 1024 if peak else None, "MB",
                                  RSS_GOAL_KB / 1024, note=f"{len(plans)} process(es); see rss"))
            if worst_growth:
                tag, growth, base = worst_growth
                limit = max(4096, base * 0.05)
                figures.append(figure("RSS growth over the second half (worst run)", growth / 1024, "MB",
                                      round(limit / 1024, 1), note=f"{tag}: the last 10 % of the run against its middle; "
                                      "flat means within max(4 MB, 5 %)"))
                figures.append(figure("RSS growth over the second half, flat goal", growth / 1024, "MB", RSS_FLAT_GOAL_MB,
                                      note=f"{tag}; the goal is over 30 minutes of 'all'"))

    result["machine"]["load_average_at_end"] = list(os.getloadavg())
    out.write_text(json.dumps(result, indent=2) + "\n")
    log(f"wrote {out}")
    csvs = sorted(frames_dir.glob("*.csv"))
    if csvs:
        png = out.with_suffix(".png")
        subprocess.run([sys.executable, str(HERE / "plot.py"), "--json", str(out), "--frames", str(frames_dir),
                        "--out", str(png)], check=True)
        log(f"wrote {png}")
    print_table(figures)
    return 0


def print_table(figures):
    for f in figures:
        mark = {True: "pass", False: "MISS", None: "-"}[f["pass"]]
        goal = "" if f["goal"] is None else f"{f['goal_op']} {f['goal']:g} {f['unit']}"
        value = "n/a" if f["value"] is None else f"{f['value']:.3f}".rstrip("0").rstrip(".")
        print(f"{mark:4}  {f['name']:<58} {value:>12} {f['unit']:<3} {goal}")


if __name__ == "__main__":
    sys.exit(main())
