#!/usr/bin/env python3
"""Synthesizes the game's sounds as short WAV files.

    python3 scripts/make-sounds.py       # rewrites shared-res/sounds/*.wav

Each sound is a few sine tones with a soft attack and an exponential decay,
mono, 16 bit, 22050 Hz. The output is committed, so building needs no Python;
run this again after changing a sound, then list a new file in
shared-res/CMakeLists.txt. Only the standard library is used, and the output
is the same on every run.
"""

import math
import pathlib
import struct
import wave

RATE = 22050
OUT = pathlib.Path(__file__).resolve().parent.parent / "shared-res" / "sounds"


def tone(freq, seconds, decay=8.0, volume=0.6, glide=1.0):
    """A sine from freq to freq * glide with a 5 ms attack and a decay."""
    n = int(RATE * seconds)
    attack = int(RATE * 0.005)
    samples = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = freq * glide ** (i / n)
        phase += 2.0 * math.pi * f / RATE
        envelope = min(1.0, i / attack) * math.exp(-decay * t)
        # A little of the octave makes the tone rounder than a bare sine.
        samples.append(volume * envelope * (math.sin(phase) + 0.25 * math.sin(2.0 * phase)) / 1.25)
    return samples


def silence(seconds):
    return [0.0] * int(RATE * seconds)


def notes(*parts):
    """Tones one after the other: (frequency, seconds) pairs."""
    samples = []
    for freq, seconds in parts:
        samples += tone(freq, seconds, decay=5.0)
    return samples


def swirl(seconds=0.45):
    """A rising sweep with a vibrato: the serve."""
    n = int(RATE * seconds)
    samples = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = 300.0 * 4.0 ** (i / n) * (1.0 + 0.05 * math.sin(2.0 * math.pi * 18.0 * t))
        phase += 2.0 * math.pi * f / RATE
        envelope = math.sin(math.pi * i / n)
        samples.append(0.5 * envelope * math.sin(phase))
    return samples


C4, E4, G4, C5, E5, G5, C6 = 261.63, 329.63, 392.00, 523.25, 659.25, 783.99, 1046.50

SOUNDS = {
    # Wall hit: a short high blop.
    "Blop1": tone(660.0, 0.08, decay=40.0, glide=0.8),
    # Paddle hit: a lower, fuller blop.
    "Blop2": tone(440.0, 0.10, decay=30.0, glide=0.7),
    "Swirl2": swirl(),
    # Point won: a rising major arpeggio; point lost: a falling one.
    "Jackpot_Melody_2": notes((C5, 0.09), (E5, 0.09), (G5, 0.09), (C6, 0.35)),
    "Game_Over_Music_1": notes((G4, 0.18), (E4, 0.18), (C4, 0.45)),
    # Chat message: a two-tone chime.
    "msg": tone(880.0, 0.08, decay=20.0) + tone(1318.5, 0.2, decay=15.0),
    # A player enters (rising) or leaves (falling).
    "enterRoom": notes((G4, 0.1), (C5, 0.2)),
    "leftRoom": notes((C5, 0.1), (G4, 0.2)),
    # Keeps the audio output awake on Android while looping.
    "quiet": silence(0.5),
}


def write(name, samples):
    frames = b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples)
    with wave.open(str(OUT / f"{name}.wav"), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for name, samples in SOUNDS.items():
        write(name, samples)


if __name__ == "__main__":
    main()
