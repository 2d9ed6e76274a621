#!/usr/bin/env python3
"""Listens to what headless runs played (--audio-out): the mix is heard, and each sound switch
silences its group. Usage: audio_out_check.py TUMBLEDEW ASSETS WORKDIR"""
import array
import math
import os
import subprocess
import sys
import wave

PLAN = "shadows:element_set_1,rounds=1"


def run(binary, assets, work, name, music, sfx, speech):
    data = os.path.join(work, name)
    os.makedirs(data, exist_ok=True)
    lines = [f"i settings.musicEnabled {music}", f"i settings.sfxEnabled {sfx}", f"i settings.speechEnabled {speech}"]
    with open(os.path.join(data, "preferences.txt"), "w") as f:
        f.write("tumbledew-preferences 1\n" + "\n".join(lines) + f"\nend {len(lines)}\n")
    out = os.path.join(work, name + ".wav")
    subprocess.run([binary, "--headless", "--size", "960x600", "--assets", assets, "--data-dir", data,
                    "--autoplay", PLAN, "--audio-out", out], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    with wave.open(out) as w:
        assert w.getsampwidth() == 2 and w.getnchannels() in (1, 2), "16-bit PCM expected"
        samples = array.array("h", w.readframes(w.getnframes()))
        seconds = w.getnframes() / w.getframerate()
    rms = math.sqrt(sum(s * s for s in samples) / max(1, len(samples)))
    print(f"{name}: {seconds:.1f} s, peak {max(map(abs, samples), default=0)}, rms {rms:.1f}")
    return seconds, samples, rms


def main():
    binary, assets, work = sys.argv[1:4]
    everything = run(binary, assets, work, "all_on", 1, 1, 1)
    speech_only = run(binary, assets, work, "speech_only", 0, 0, 1)
    no_speech = run(binary, assets, work, "speech_off", 1, 1, 0)
    nothing = run(binary, assets, work, "all_off", 0, 0, 0)
    failures = []
    if everything[0] < 5:
        failures.append("the run's mix is shorter than its play")
    if everything[2] == 0:
        failures.append("a run with every switch on is silent")
    if speech_only[2] == 0:
        failures.append("speech alone is not heard")
    if any(nothing[1]):
        failures.append("with every switch off something is still heard")
    if not no_speech[2] < everything[2]:
        failures.append("switching speech off took nothing out of the mix")
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
