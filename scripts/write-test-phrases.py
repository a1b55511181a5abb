#!/usr/bin/env python3
"""Writes the twelve phrases of the master panel's "Test" menu into <folder>/Assets/MIDI.

Point the setting "testMidiFolder" (config.json) at the same absolute <folder> and turn on
"showTestControls" to load them from the "Test" button. The phrases are the ones the tests write
(tests/helpers/TestPhraseFiles.cpp): 120 BPM, 480 ticks per quarter note, two or four bars.

    scripts/write-test-phrases.py ~/orvantis-test-phrases
"""

import os
import struct
import sys

PPQ = 480


def line(pitches, step, length, channel=1):
    return [(p, i * step, length, 96, channel) for i, p in enumerate(pitches)]


def chords(voicings, beats_each, velocity=88):
    return [(p, i * beats_each, beats_each, velocity, 1) for i, v in enumerate(voicings) for p in v]


def drums(bars, open_hat):
    notes = []
    for bar in range(bars):
        base = bar * 4.0
        notes += [(36, base, 0.25, 110, 10), (36, base + 2, 0.25, 110, 10),
                  (38, base + 1, 0.25, 100, 10), (38, base + 3, 0.25, 100, 10)]
        notes += [(46 if open_hat and e == 7 else 42, base + e * 0.5, 0.25, 70, 10) for e in range(8)]
    return notes


PHRASES = {
    "melody1.mid": line([60, 62, 64, 65, 67, 65, 64, 62], 1.0, 0.9),
    "melody2.mid": line([69, 72, 71, 69, 67, 64, 67, 69, 72, 74, 72, 71, 69, 67, 69, 69], 0.5, 0.45),
    "melody3.mid": line([64, 67, 72, 71, 69, 67, 64, 62, 60, 62, 64, 67, 65, 64, 62, 60], 1.0, 0.8),
    "chords1.mid": chords([[48, 60, 64, 67], [45, 57, 60, 64], [41, 57, 60, 65], [43, 55, 59, 62]], 4.0, 90),
    "chords2.mid": chords([[57, 60, 64], [53, 57, 60], [48, 52, 55], [55, 59, 62]], 4.0),
    "chords3.mid": chords([[50, 53, 57, 60], [55, 59, 62, 65], [48, 52, 55, 59], [48, 52, 55, 59]], 4.0),
    "drums1.mid": drums(2, False),
    "drums2.mid": drums(2, True),
    "drums3.mid": drums(4, False),
    "bass1.mid": line([36, 36, 43, 43, 45, 45, 41, 43], 1.0, 0.9),
    "bass2.mid": line([33, 33, 40, 33, 29, 29, 36, 29, 36, 36, 43, 36, 31, 31, 38, 31], 1.0, 0.5),
    "bass3.mid": line([38, 41, 43, 45, 43, 41, 38, 36], 2.0, 1.75),
}


def variable_length(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, (value & 0x7F) | 0x80)
        value >>= 7
    return bytes(out)


def track(events):
    data = b""
    now = 0
    for tick, payload in sorted(events, key=lambda e: (e[0], e[1][0] & 0xF0 == 0x90)):
        data += variable_length(tick - now) + payload
        now = tick
    data += variable_length(0) + b"\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(data)) + data


def midi_file(notes):
    tempo = track([(0, b"\xff\x51\x03" + (500000).to_bytes(3, "big")), (0, b"\xff\x58\x04\x04\x02\x18\x08")])
    events = []
    for pitch, start, length, velocity, channel in notes:
        on, off = round(start * PPQ), round((start + length) * PPQ)
        events.append((on, bytes([0x90 | (channel - 1), pitch, velocity])))
        events.append((off, bytes([0x80 | (channel - 1), pitch, 0])))
    return b"MThd" + struct.pack(">IHHH", 6, 1, 2, PPQ) + tempo + track(events)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = os.path.join(os.path.abspath(os.path.expanduser(sys.argv[1])), "Assets", "MIDI")
    os.makedirs(folder, exist_ok=True)
    for name, notes in PHRASES.items():
        path = os.path.join(folder, name)
        temporary = path + ".part"
        with open(temporary, "wb") as out:
            out.write(midi_file(notes))
        os.replace(temporary, path)
    print(f"Wrote {len(PHRASES)} phrases to {folder}")


if __name__ == "__main__":
    main()
