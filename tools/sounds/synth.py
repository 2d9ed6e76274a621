#!/usr/bin/env python3
"""Makes the game's music and sound effects, assets/sounds/*.ogg, and their list, assets/sounds/index.json.

Everything is synthesised here from sines, a little filtered noise and fixed seeds, so a re-run gives the
same samples (oggenc, given a fixed stream serial, then writes the same bytes for the same version).

    Music   two loops, 44.1 kHz stereo. Each track is rendered on a ring of exactly one loop length:
            a note that rings past the end is added to the start, and the echo reads round the ring
            too, so the last sample leads into the first like any two neighbours (no fade, no gap).
    Effects mono 44.1 kHz, a few milliseconds of rounded attack, faded to exact zero, fundamentals
            kept low; each is scaled to one RMS so none stands out, under a peak ceiling.

The tool prints each clip's peak, RMS and a rough brightness (the frequency of a sine with the same
ratio of slope to level) and stops with an error if a clip breaks a limit.

    python3 tools/sounds/synth.py            render, encode, write index.json
    python3 tools/sounds/synth.py --check    render into a temporary folder and compare with index.json

Sections: settings; primitives (oscillators, envelopes, filters); instruments; music (scores, ring
rendering); effects; measures; output (WAV, OGG, index); main.
"""
import argparse
import json
import math
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import wave
from pathlib import Path

# --- settings -------------------------------------------------------------------------------------------

ROOT = Path(__file__).resolve().parents[2]
OUT = ROOT / "assets" / "sounds"
INDEX = OUT / "index.json"

SR = 44100
TAU = 2.0 * math.pi
QUALITY = "0.3"
SERIAL = 20240  # oggenc picks a random stream serial otherwise, and the bytes would differ per run

PEAK_CEILING_DB = -3.0
# The mixer plays music 10 dB above effects (Music -11 dB, Sfx -21 dB), so the themes are made
# quieter than the effects to keep the effects clear over them.
EFFECT_RMS_DB = -17.0
EFFECT_RMS_BAND_DB = 2.0  # every effect within this of the target
MUSIC_RMS_DB = -23.0
MAX_BRIGHTNESS_HZ = 2500.0  # warm: no clip's slope-to-level ratio above a sine of this pitch

NOTE_NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def midi(name):
    """'F#5' -> 78; octave 4 holds middle C."""
    pitch = NOTE_NAMES[name[0]]
    rest = name[1:]
    while rest and rest[0] in "#b":
        pitch += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    return pitch + 12 * (int(rest) + 1)


def hz(note):
    number = midi(note) if isinstance(note, str) else note
    return 440.0 * 2.0 ** ((number - 69) / 12.0)


def db_to_gain(db):
    return 10.0 ** (db / 20.0)


def gain_to_db(gain):
    return 20.0 * math.log10(gain) if gain > 0 else -200.0


# --- primitives -----------------------------------------------------------------------------------------

def silence(seconds):
    return [0.0] * int(round(seconds * SR))


def struck(freq, seconds, partials, attack=0.004):
    """A mallet or tine: partials (ratio, level, decay per second) ringing down from a rounded attack."""
    n = int(round(seconds * SR))
    out = [0.0] * n
    for ratio, level, decay in partials:
        f = freq * ratio
        if f >= SR * 0.2:
            continue
        w = TAU * f / SR
        c = 2.0 * math.cos(w)
        y1, y2 = -math.sin(w), -math.sin(2.0 * w)  # sin(-w), sin(-2w): the recurrence then yields sin(w i)
        a = level
        k = math.exp(-decay / SR)
        for i in range(n):
            y = c * y1 - y2
            y2 = y1
            y1 = y
            out[i] += a * y
            a *= k
    shape_attack(out, attack)
    fade_out(out, min(0.03, seconds * 0.3))
    return out


def glide(f0, f1, seconds, glide_seconds, partials=((1.0, 1.0),), decay=0.0, attack=0.004):
    """A tone whose pitch slides exponentially from f0 to f1 over glide_seconds, then holds."""
    n = int(round(seconds * SR))
    g = max(1, int(glide_seconds * SR))
    out = [0.0] * n
    phase = 0.0
    a = 1.0
    k = math.exp(-decay / SR)
    ratio = f1 / f0
    for i in range(n):
        f = f0 * ratio ** (i / g) if i < g else f1
        phase += TAU * f / SR
        s = 0.0
        for r, level in partials:
            s += level * math.sin(r * phase)
        out[i] = s * a
        a *= k
    shape_attack(out, attack)
    fade_out(out, min(0.03, seconds * 0.3))
    return out


def noise(seconds, seed):
    rng = random.Random(seed)
    return [rng.uniform(-1.0, 1.0) for _ in range(int(round(seconds * SR)))]


def lowpass(x, cutoff, passes=2):
    """One-pole low-pass, run `passes` times (12 dB per octave for two)."""
    alpha = 1.0 - math.exp(-TAU * cutoff / SR)
    for _ in range(passes):
        y = 0.0
        out = [0.0] * len(x)
        for i, v in enumerate(x):
            y += alpha * (v - y)
            out[i] = y
        x = out
    return x


def highpass(x, cutoff):
    low = lowpass(x, cutoff, passes=1)
    return [a - b for a, b in zip(x, low)]


def shape_attack(x, seconds):
    n = min(len(x), max(1, int(seconds * SR)))
    for i in range(n):
        x[i] *= 0.5 - 0.5 * math.cos(math.pi * i / n)


def fade_out(x, seconds):
    n = min(len(x), max(1, int(seconds * SR)))
    start = len(x) - n
    for i in range(n):
        x[start + i] *= 0.5 + 0.5 * math.cos(math.pi * (i + 1) / n)


def envelope(x, points):
    """Multiplies by a piecewise-linear curve through (seconds, level) points."""
    j = 0
    for i in range(len(x)):
        t = i / SR
        while j + 1 < len(points) - 1 and t > points[j + 1][0]:
            j += 1
        (t0, l0), (t1, l1) = points[j], points[j + 1]
        u = 0.0 if t1 <= t0 else min(1.0, max(0.0, (t - t0) / (t1 - t0)))
        x[i] *= l0 + (l1 - l0) * u
    return x


def mix_into(target, x, at_seconds, level=1.0):
    start = int(round(at_seconds * SR))
    end = start + len(x)
    if end > len(target):
        target.extend([0.0] * (end - len(target)))
    target[start:end] = [a + level * b for a, b in zip(target[start:end], x)]
    return target


def scale(x, g):
    return [v * g for v in x]


# --- instruments ----------------------------------------------------------------------------------------

MARIMBA = ((1.0, 1.0, 3.2), (4.0, 0.16, 14.0), (2.0, 0.05, 6.0))
MUSIC_BOX = ((1.0, 1.0, 1.8), (2.0, 0.22, 3.5), (3.0, 0.06, 6.0), (5.4, 0.02, 12.0))
PLUCK = ((1.0, 1.0, 4.5), (2.0, 0.28, 8.0), (3.0, 0.08, 12.0))
BASS = ((1.0, 1.0, 2.0), (2.0, 0.5, 3.5), (3.0, 0.14, 5.0))
TICK = ((1.0, 1.0, 70.0), (2.3, 0.25, 110.0))

_note_cache = {}


def instrument_note(kind, number, seconds):
    """One cached note of an instrument; `seconds` is how long it may ring."""
    key = (kind, number, round(seconds, 4))
    if key not in _note_cache:
        f = hz(number)
        if kind == "marimba":
            x = struck(f, seconds, MARIMBA, attack=0.003)
        elif kind == "musicbox":
            x = struck(f, seconds, MUSIC_BOX, attack=0.002)
        elif kind == "pluck":
            x = struck(f, seconds, PLUCK, attack=0.005)
        elif kind == "bass":
            x = struck(f, seconds, BASS, attack=0.008)
        elif kind == "tick":
            x = struck(f, seconds, TICK, attack=0.0015)
        elif kind == "kick":
            x = glide(f * 2.2, f, seconds, 0.06, partials=((1.0, 1.0), (2.0, 0.15)), decay=16.0, attack=0.003)
        elif kind in ("padL", "padR"):
            x = pad_voice(f * (1.0012 if kind == "padL" else 0.9988), seconds)
        else:
            raise ValueError(kind)
        _note_cache[key] = x
    return _note_cache[key]


def pad_voice(freq, seconds):
    """A soft organ-like tone: three sines, slow swell, slow release, a slow shimmer."""
    n = int(round(seconds * SR))
    out = [0.0] * n
    for r, level in ((1.0, 1.0), (2.0, 0.2), (3.0, 0.05)):
        w = TAU * freq * r / SR
        for i in range(n):
            out[i] += level * math.sin(w * i)
    wobble = TAU * 0.7 / SR
    for i in range(n):
        out[i] *= 0.9 + 0.1 * math.sin(wobble * i)
    shape_attack(out, min(0.4, seconds * 0.3))
    fade_out(out, min(0.6, seconds * 0.4))
    return out


# --- music ----------------------------------------------------------------------------------------------

class Ring:
    """A stereo buffer of one loop: what is written past its end continues at its start."""

    def __init__(self, frames):
        self.frames = frames
        self.left = [0.0] * frames
        self.right = [0.0] * frames

    def add(self, x, at_frame, gain_left, gain_right):
        n = self.frames
        pos = at_frame % n
        done = 0
        while done < len(x):
            take = min(len(x) - done, n - pos)
            part = x[done:done + take]
            self.left[pos:pos + take] = [a + gain_left * b for a, b in zip(self.left[pos:pos + take], part)]
            self.right[pos:pos + take] = [a + gain_right * b for a, b in zip(self.right[pos:pos + take], part)]
            done += take
            pos = 0


def roll(x, frames):
    """x delayed by `frames` round the ring."""
    frames %= len(x)
    return x[-frames:] + x[:-frames] if frames else list(x)


def pan_gains(pan):
    """Equal-power: -1 left, 0 centre, 1 right."""
    angle = (pan + 1.0) * math.pi / 4.0
    return math.cos(angle), math.sin(angle)


def render_track(track):
    beat = int(round(SR * 60.0 / track["bpm"]))
    frames = beat * track["beats_per_bar"] * len(track["chords"])
    ring = Ring(frames)
    rng = random.Random(track["seed"])
    for kind, start_beat, number, ring_beats, level, pan in track_events(track):
        human = 1.0 + rng.uniform(-0.08, 0.08)  # a player's uneven touch
        gl, gr = pan_gains(pan)
        seconds = ring_beats * beat / SR
        if kind == "pad":
            ring.add(instrument_note("padL", number, seconds), int(start_beat * beat), level * gl * 1.2, 0.0)
            ring.add(instrument_note("padR", number, seconds), int(start_beat * beat), 0.0, level * gr * 1.2)
        else:
            ring.add(instrument_note(kind, number, seconds), int(start_beat * beat), level * human * gl,
                     level * human * gr)
    # A soft cross echo, read round the ring so the loop stays whole.
    delay = int(beat * track["echo_beats"])
    left, right = ring.left, ring.right
    echo_left = [a + 0.20 * b + 0.07 * c for a, b, c in zip(left, roll(right, delay), roll(left, 2 * delay))]
    echo_right = [a + 0.20 * b + 0.07 * c for a, b, c in zip(right, roll(left, delay), roll(right, 2 * delay))]
    return [ring_lowpass(echo_left, 5000.0), ring_lowpass(echo_right, 5000.0)]


def ring_lowpass(x, cutoff):
    """One-pole low-pass over a loop: the state is first run through the loop's tail so the start
    continues from the end."""
    alpha = 1.0 - math.exp(-TAU * cutoff / SR)
    y = 0.0
    for v in x[-4096:]:
        y += alpha * (v - y)
    out = [0.0] * len(x)
    for i, v in enumerate(x):
        y += alpha * (v - y)
        out[i] = y
    return out


def chord_notes(name, octave):
    """'Em' -> MIDI numbers of root, third, fifth from the given octave."""
    minor = name.endswith("m")
    root = midi(name.rstrip("m") + str(octave))
    return [root, root + (3 if minor else 4), root + 7]


def track_events(track):
    """(instrument, start beat, MIDI note, ring beats, level, pan) for the whole loop."""
    bpb = track["beats_per_bar"]
    events = []
    for bar, notes in enumerate(track["melody"]):
        for start, length, note in notes:
            events.append((track["lead"], bar * bpb + start, midi(note), max(length + 1.5, 2.5), 0.5, -0.25))
    for bar, chord in enumerate(track["chords"]):
        at = bar * bpb
        triad = chord_notes(chord, 4)
        root = chord_notes(chord, 2)[0]
        if root < midi("E2"):
            root += 12
        for note in triad:
            events.append(("pad", at, note, bpb + 0.6, 0.075, 0.0))
        if track["style"] == "waltz":
            events.append(("bass", at, root, bpb, 0.42, 0.0))
            for b in (1, 2):
                for i, note in enumerate(triad):
                    events.append(("pluck", at + b, note, 1.2, 0.13, 0.45 - 0.2 * i))
        else:
            fifth = root + 7
            for b, note in enumerate((root, fifth, root + 12, fifth)):
                events.append(("bass", at + b, note, 1.0, 0.4, 0.0))
            low = chord_notes(chord, 3)
            for e, index in enumerate((0, 2, 1, 2, 0, 2, 1, 2)):
                events.append(("marimba", at + e * 0.5, low[index], 1.0, 0.17, 0.5))
            for b in (0, 2):
                events.append(("kick", at + b, midi("A1"), 0.5, 0.25, 0.0))
            for e in range(1, 8, 2):
                events.append(("tick", at + e * 0.5, midi("E6"), 0.25, 0.05, 0.3))
    return events


# Bars of (start beat, beats, note). Each track ends on its dominant, which leads back into the first bar.
MENU = {
    "name": "music_menu", "bpm": 100, "beats_per_bar": 3, "seed": 11, "style": "waltz", "lead": "musicbox",
    "echo_beats": 1.5,
    "chords": ["F", "Dm", "Bb", "C", "F", "Am", "Gm", "C", "Bb", "F", "Gm", "C", "F", "Dm", "Gm", "C"],
    "melody": [
        [(0, 2, "A4"), (2, 1, "C5")],
        [(0, 2, "D5"), (2, 1, "C5")],
        [(0, 1, "Bb4"), (1, 1, "D5"), (2, 1, "F5")],
        [(0, 3, "E5")],
        [(0, 2, "A4"), (2, 1, "C5")],
        [(0, 2, "E5"), (2, 1, "C5")],
        [(0, 1, "D5"), (1, 1, "Bb4"), (2, 1, "G4")],
        [(0, 1, "G4"), (1, 1, "A4"), (2, 1, "Bb4")],
        [(0, 2, "D5"), (2, 1, "F5")],
        [(0, 2, "C5"), (2, 1, "A4")],
        [(0, 1, "Bb4"), (1, 1, "D5"), (2, 1, "G5")],
        [(0, 3, "E5")],
        [(0, 1, "F5"), (1, 1, "C5"), (2, 1, "A4")],
        [(0, 1, "D5"), (1, 1, "F5"), (2, 1, "A5")],
        [(0, 2, "G5"), (2, 1, "Bb4")],
        [(0, 1, "C5"), (1, 1, "E5"), (2, 1, "G5")],
    ],
}

GAME = {
    "name": "music_game", "bpm": 108, "beats_per_bar": 4, "seed": 23, "style": "bounce", "lead": "marimba",
    "echo_beats": 0.75,
    "chords": ["G", "Em", "C", "D", "G", "Em", "Am", "D", "C", "D", "Bm", "Em", "C", "D", "G", "D"],
    "melody": [
        [(0, .5, "B4"), (.5, .5, "D5"), (1, 1, "G5"), (2, 1, "D5"), (3, 1, "B4")],
        [(0, 1.5, "E5"), (1.5, .5, "D5"), (2, 1, "B4"), (3, 1, "G4")],
        [(0, .5, "C5"), (.5, .5, "E5"), (1, 1, "G5"), (2, 1, "E5"), (3, 1, "C5")],
        [(0, 1, "D5"), (1, .5, "F#5"), (1.5, .5, "E5"), (2, 2, "D5")],
        [(0, .5, "B4"), (.5, .5, "D5"), (1, 1, "G5"), (2, .5, "A5"), (2.5, .5, "G5"), (3, 1, "D5")],
        [(0, 1, "E5"), (1, 1, "G5"), (2, 1, "E5"), (3, 1, "B4")],
        [(0, 1, "C5"), (1, .5, "E5"), (1.5, .5, "D5"), (2, 1, "C5"), (3, 1, "A4")],
        [(0, 1.5, "D5"), (1.5, .5, "E5"), (2, 2, "F#5")],
        [(0, 1, "G5"), (1, 1, "E5"), (2, 1, "C5"), (3, 1, "E5")],
        [(0, 1, "F#5"), (1, 1, "D5"), (2, 1, "A4"), (3, 1, "D5")],
        [(0, 1, "F#5"), (1, 1, "D5"), (2, 1, "B4"), (3, 1, "D5")],
        [(0, 1, "E5"), (1, 1, "G5"), (2, 2, "E5")],
        [(0, 1, "E5"), (1, 1, "C5"), (2, 1, "E5"), (3, 1, "G5")],
        [(0, 1.5, "F#5"), (1.5, .5, "E5"), (2, 1, "D5"), (3, 1, "A4")],
        [(0, 1, "B4"), (1, 1, "D5"), (2, 2, "G5")],
        [(0, 1, "F#5"), (1, 1, "E5"), (2, 1, "D5"), (3, 1, "A4")],
    ],
}

TRACKS = [MENU, GAME]


# --- effects --------------------------------------------------------------------------------------------

def notes(kind, sequence, length):
    """A little tune of one instrument: (start seconds, note, level) over `length` seconds."""
    out = silence(length)
    for at, note, level in sequence:
        mix_into(out, instrument_note(kind, midi(note), length - at), at, level)
    return out[:int(round(length * SR))]


def pad_swell(chord_names, at, length, level):
    out = silence(length)
    for note in chord_names:
        voice = pad_voice(hz(note), length - at)
        mix_into(out, voice, at, level)
    return out[:int(round(length * SR))]


def add(*parts):
    n = max(len(p) for p in parts)
    out = [0.0] * n
    for p in parts:
        out[:len(p)] = [a + b for a, b in zip(out, p)]
    return out


def filtered_noise(seconds, seed, low, high):
    return highpass(lowpass(noise(seconds, seed), high), low)


def fx_zone_show():
    return glide(330.0, 523.0, 0.35, 0.08, partials=((1.0, 1.0), (2.0, 0.18)), decay=9.0, attack=0.006)


def fx_zone_resolve():
    return add(notes("marimba", [(0.0, "C5", 1.0), (0.07, "E5", 0.9), (0.14, "G5", 0.85)], 0.9),
               notes("musicbox", [(0.21, "C6", 0.35)], 0.9))


def fx_element_show():
    return glide(520.0, 780.0, 0.3, 0.05, partials=((1.0, 1.0), (2.0, 0.12)), decay=12.0, attack=0.005)


def fx_element_release():
    return glide(600.0, 350.0, 0.25, 0.09, partials=((1.0, 1.0), (2.0, 0.1)), decay=14.0, attack=0.004)


def fx_win():
    run = notes("marimba", [(0.0, "C5", 1.0), (0.1, "E5", 0.95), (0.2, "G5", 0.9), (0.3, "C6", 0.85)], 2.0)
    ring = notes("musicbox", [(0.45, "E5", 0.45), (0.45, "G5", 0.4), (0.45, "C6", 0.45)], 2.0)
    bass = notes("bass", [(0.45, "C3", 0.5)], 2.0)
    return add(run, ring, bass, pad_swell(["C4", "E4", "G4"], 0.35, 2.0, 0.08))


def fx_button_click():
    return notes("tick", [(0.0, "A5", 1.0)], 0.08)


def fx_card_turn():
    swish = envelope(filtered_noise(0.22, 7, 500.0, 1600.0), [(0, 0), (0.07, 1.0), (0.22, 0.0)])
    tone = glide(300.0, 600.0, 0.22, 0.12, decay=10.0, attack=0.01)
    out = add(scale(swish, 2.2), scale(tone, 0.35))
    fade_out(out, 0.02)
    return out


def fx_cards_showing():
    return add(notes("musicbox", [(0.0, "D5", 0.8), (0.08, "F#5", 0.8), (0.16, "A5", 0.8), (0.24, "D6", 0.7)], 1.0),
               pad_swell(["D4", "A4"], 0.0, 1.0, 0.06))


def fx_cards_match():
    return add(notes("marimba", [(0.0, "C5", 1.0), (0.12, "G5", 1.0)], 0.7),
               notes("musicbox", [(0.12, "G5", 0.3)], 0.7))


def fx_cards_wrong():
    first = glide(392.0, 392.0, 0.3, 0.01, partials=((1.0, 1.0), (2.0, 0.15)), decay=6.0, attack=0.01)
    second = glide(330.0, 300.0, 0.42, 0.3, partials=((1.0, 1.0), (2.0, 0.15)), decay=5.0, attack=0.01)
    return mix_into(list(first), second, 0.18)[:int(0.6 * SR)]


def fx_memory_finish():
    run = notes("marimba", [(i * 0.07, n, 0.9) for i, n in enumerate(["C5", "D5", "E5", "G5", "A5", "C6"])], 2.0)
    ring = notes("musicbox", [(0.45, "E5", 0.4), (0.45, "A5", 0.35), (0.45, "C6", 0.4)], 2.0)
    return add(run, ring, pad_swell(["F4", "A4", "C5"], 0.4, 2.0, 0.07))


def fx_numbers_landed():
    thump = glide(180.0, 70.0, 0.35, 0.12, partials=((1.0, 1.0), (2.0, 0.35)), decay=11.0, attack=0.004)
    tock = notes("marimba", [(0.0, "G4", 0.25)], 0.35)
    return add(thump, tock)


def fx_numbers_box_opened():
    steps = ["C5", "D5", "E5", "G5", "A5", "C6", "D6"]
    sparkle = notes("musicbox", [(i * 0.05, n, 0.55) for i, n in enumerate(steps)], 1.0)
    return add(sparkle, pad_swell(["C4", "G4", "E5"], 0.0, 1.0, 0.07))


def fx_numbers_wrong_key():
    bonk = glide(220.0, 220.0, 0.3, 0.01, partials=((1.0, 1.0), (2.0, 0.3)), decay=12.0, attack=0.006)
    lower = glide(196.0, 185.0, 0.28, 0.2, partials=((1.0, 1.0), (2.0, 0.3)), decay=12.0, attack=0.006)
    return mix_into(list(bonk), lower, 0.12)[:int(0.4 * SR)]


def fx_popit_pop():
    return glide(900.0, 300.0, 0.14, 0.025, partials=((1.0, 1.0), (2.0, 0.1)), decay=28.0, attack=0.002)


def fx_popit_push_back():
    return glide(300.0, 850.0, 0.16, 0.04, partials=((1.0, 1.0), (2.0, 0.1)), decay=24.0, attack=0.003)


def fx_popit_turn():
    whoosh = envelope(filtered_noise(0.6, 13, 200.0, 1100.0), [(0, 0), (0.25, 1.0), (0.6, 0.0)])
    hum = envelope(glide(150.0, 250.0, 0.6, 0.5, partials=((1.0, 1.0), (2.0, 0.3))), [(0, 0), (0.3, 1.0), (0.6, 0)])
    out = add(scale(whoosh, 2.0), scale(hum, 0.25))
    fade_out(out, 0.03)
    return out


def fx_basket_catch():
    return add(notes("marimba", [(0.0, "A5", 1.0)], 0.4), notes("pluck", [(0.0, "E5", 0.5)], 0.4))


def fx_maze_finish_reached():
    hop = notes("marimba", [(0.0, "D5", 1.0), (0.12, "G5", 0.95), (0.24, "B5", 0.9), (0.36, "D6", 0.8)], 1.4)
    ring = notes("musicbox", [(0.5, "G5", 0.4), (0.5, "B5", 0.35)], 1.4)
    return add(hop, ring, pad_swell(["G4", "B4", "D5"], 0.4, 1.4, 0.06))


def fx_maze_bubble():
    return glide(500.0, 1200.0, 0.2, 0.06, decay=20.0, attack=0.003)


def fx_scratch_done():
    tinkle = [(0.0, "A5"), (0.06, "F5"), (0.12, "D5"), (0.2, "E5"), (0.26, "A5"), (0.32, "C6"), (0.38, "E6")]
    sparkle = notes("musicbox", [(at, n, 0.5) for at, n in tinkle], 1.4)
    return add(sparkle, pad_swell(["A3", "E4", "A4", "C#5"], 0.25, 1.4, 0.06))


def fx_balloon_pop():
    burst = envelope(lowpass(noise(0.25, 31), 1400.0), [(0, 1.0), (0.05, 0.6), (0.25, 0.0)])
    shape_attack(burst, 0.004)
    thump = glide(160.0, 90.0, 0.25, 0.08, partials=((1.0, 1.0), (2.0, 0.3)), decay=14.0, attack=0.004)
    out = add(scale(burst, 2.5), scale(thump, 0.5))
    fade_out(out, 0.02)
    return out


EFFECTS = [
    ("zone_show", fx_zone_show), ("zone_resolve", fx_zone_resolve),
    ("element_show", fx_element_show), ("element_release", fx_element_release),
    ("win", fx_win), ("button_click", fx_button_click),
    ("card_turn", fx_card_turn), ("cards_showing", fx_cards_showing), ("cards_match", fx_cards_match),
    ("cards_wrong", fx_cards_wrong), ("memory_finish", fx_memory_finish),
    ("numbers_landed", fx_numbers_landed), ("numbers_box_opened", fx_numbers_box_opened),
    ("numbers_wrong_key", fx_numbers_wrong_key),
    ("popit_pop", fx_popit_pop), ("popit_push_back", fx_popit_push_back), ("popit_turn", fx_popit_turn),
    ("basket_catch", fx_basket_catch), ("maze_finish_reached", fx_maze_finish_reached),
    ("maze_bubble", fx_maze_bubble), ("scratch_done", fx_scratch_done), ("balloon_pop", fx_balloon_pop),
]


# --- measures -------------------------------------------------------------------------------------------

def peak(channels):
    return max(max(abs(v) for v in ch) for ch in channels)


def rms(channels):
    total = sum(sum(v * v for v in ch) for ch in channels)
    return math.sqrt(total / sum(len(ch) for ch in channels))


def brightness_hz(channels):
    """The pitch of a sine whose sample-to-sample slope has the same ratio to its level as the clip's."""
    slope = sum(sum((b - a) ** 2 for a, b in zip(ch, ch[1:])) for ch in channels)
    level = sum(sum(v * v for v in ch) for ch in channels)
    ratio = min(2.0, math.sqrt(slope / level)) if level > 0 else 0.0
    return SR / math.pi * math.asin(ratio / 2.0)


def normalise(channels, target_rms_db):
    """Scales to the target RMS, or lower if the peak would pass the ceiling."""
    g = min(db_to_gain(target_rms_db) / rms(channels), db_to_gain(PEAK_CEILING_DB - 0.1) / peak(channels))
    return [scale(ch, g) for ch in channels]


def quantise(channels):
    return [[max(-32767, min(32767, int(round(v * 32767.0)))) for v in ch] for ch in channels]


def seam_report(pcm):
    """How the last frame steps into the first, against the biggest step inside the loop."""
    worst_seam, worst_inside = 0, 0
    for ch in pcm:
        worst_seam = max(worst_seam, abs(ch[0] - ch[-1]))
        worst_inside = max(worst_inside, max(abs(b - a) for a, b in zip(ch, ch[1:])))
    return worst_seam, worst_inside


def edge_levels(pcm, seconds=0.05):
    n = int(seconds * SR)
    head = math.sqrt(sum(v * v for ch in pcm for v in ch[:n]) / (n * len(pcm)))
    tail = math.sqrt(sum(v * v for ch in pcm for v in ch[-n:]) / (n * len(pcm)))
    return head, tail


# --- output ---------------------------------------------------------------------------------------------

def write_wav(path, pcm):
    frames = len(pcm[0])
    with wave.open(str(path), "wb") as w:
        w.setnchannels(len(pcm))
        w.setsampwidth(2)
        w.setframerate(SR)
        if len(pcm) == 1:
            data = struct.pack(f"<{frames}h", *pcm[0])
        else:
            inter = [0] * (frames * 2)
            inter[0::2] = pcm[0]
            inter[1::2] = pcm[1]
            data = struct.pack(f"<{frames * 2}h", *inter)
        w.writeframes(data)


def encode(wav, ogg):
    subprocess.run(["oggenc", "--quiet", "-q", QUALITY, "-s", str(SERIAL), "-o", str(ogg), str(wav)], check=True)


def render_all(folder, problems):
    """Renders, checks and encodes every clip into folder; returns the index entries."""
    entries = {}
    print(f"{'clip':22} {'sec':>7} {'peak dB':>8} {'RMS dB':>7} {'bright Hz':>9}  notes")
    for track in TRACKS:
        channels = normalise(render_track(track), MUSIC_RMS_DB)
        pcm = quantise(channels)
        seam, inside = seam_report(pcm)
        head, tail = edge_levels(pcm)
        note = f"seam step {seam} (largest inside {inside}), RMS of first/last 50 ms {head:.0f}/{tail:.0f}"
        if seam > inside:
            problems.append(f"{track['name']}: the loop seam steps {seam}, more than any step inside ({inside})")
        # A faded or silent edge would leave a hole at every wrap, however smooth the step.
        whole = rms(pcm)
        if min(head, tail) < 0.2 * whole:
            problems.append(f"{track['name']}: the loop's edges are too quiet ({head:.0f}, {tail:.0f} of {whole:.0f})")
        entries[track["name"]] = finish_clip(folder, track["name"], channels, pcm, True, note, problems)
    for name, make in EFFECTS:
        x = make()
        top = max(abs(v) for v in x)
        if abs(x[-1]) > 1e-9 * top or max(abs(v) for v in x[-SR // 1000:]) > 1e-3 * top:
            problems.append(f"{name}: does not end at silence")
        channels = normalise([x], EFFECT_RMS_DB)
        level = gain_to_db(rms(channels))
        if abs(level - EFFECT_RMS_DB) > EFFECT_RMS_BAND_DB:
            problems.append(f"{name}: RMS {level:.1f} dB is outside {EFFECT_RMS_DB}±{EFFECT_RMS_BAND_DB} dB")
        entries[name] = finish_clip(folder, name, channels, quantise(channels), False, "", problems)
    return entries


def finish_clip(folder, name, channels, pcm, loop, note, problems):
    p = peak(channels)
    bright = brightness_hz(channels)
    seconds, level = len(pcm[0]) / SR, gain_to_db(rms(channels))
    print(f"{name:22} {seconds:7.3f} {gain_to_db(p):8.2f} {level:7.2f} {bright:9.0f}  {note}")
    if gain_to_db(max(abs(v) for ch in pcm for v in ch) / 32767.0) > PEAK_CEILING_DB:
        problems.append(f"{name}: peak {gain_to_db(p):.2f} dBFS is above {PEAK_CEILING_DB} dBFS")
    if bright > MAX_BRIGHTNESS_HZ:
        problems.append(f"{name}: too bright ({bright:.0f} Hz)")
    wav = folder / f"{name}.wav"
    write_wav(wav, pcm)
    encode(wav, folder / f"{name}.ogg")
    wav.unlink()
    return {"file": f"{name}.ogg", "duration": round(len(pcm[0]) / SR, 4), "loop": loop,
            "channels": len(pcm), "rate": SR}


def index_text(entries):
    return json.dumps({"format": 1, "sounds": entries}, indent=2, sort_keys=True) + "\n"


# --- main -----------------------------------------------------------------------------------------------

def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--check", action="store_true", help="render into a temporary folder and compare")
    args = parser.parse_args()
    if not shutil.which("oggenc"):
        sys.exit("oggenc is missing (Debian package vorbis-tools)")
    problems = []
    if args.check:
        with tempfile.TemporaryDirectory() as tmp:
            entries = render_all(Path(tmp), problems)
        try:
            stored = json.loads(INDEX.read_text(encoding="utf-8"))["sounds"]
        except (OSError, ValueError, KeyError) as error:
            sys.exit(f"cannot read {INDEX}: {error}")
        if sorted(stored) != sorted(entries):
            problems.append(f"names differ: index has {sorted(set(stored) ^ set(entries))} unmatched")
        for name, entry in entries.items():
            old = stored.get(name)
            if old and (abs(old["duration"] - entry["duration"]) > 1e-4 or old["loop"] != entry["loop"]):
                problems.append(f"{name}: index says {old['duration']} s loop={old['loop']}, "
                                f"render gives {entry['duration']} s loop={entry['loop']}")
            if old and not (OUT / old["file"]).is_file():
                problems.append(f"{name}: {old['file']} is missing from {OUT}")
    else:
        OUT.mkdir(parents=True, exist_ok=True)
        entries = render_all(OUT, problems)
        INDEX.write_text(index_text(entries), encoding="utf-8")
    total = sum((OUT / e["file"]).stat().st_size for e in entries.values() if (OUT / e["file"]).is_file())
    print(f"{len(entries)} clips, {total / 1024:.0f} KiB in {OUT.relative_to(ROOT)}")
    if problems:
        print("\n".join(f"problem: {p}" for p in problems), file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
