#!/usr/bin/python3
"""Builds the embedded factory banks and the initial program dump.

Run by hand from anywhere:  /usr/bin/python3 tools/factorygen/factorygen.py
It rewrites resources/factory/factory_data.bin and
resources/factory/initial_program.syx, checks what it wrote and exits with a
non-zero status when a check fails. Output is deterministic: every program
draws its variations from its own RNG seeded with the archetype key and its
index, so reordering the table never changes an unrelated sound.
"""

import os
import random
import sys

RECORD_SIZE = 256
BANK_PROGRAMS = 128
BANK_SIZE = RECORD_SIZE * BANK_PROGRAMS
BANK_COUNT = 3
OPEN_MARKER = b"Mopho  Data >"
CLOSE_MARKER = b"< Mopho  Data"
FACTORY_SIZE = len(OPEN_MARKER) + BANK_COUNT * BANK_SIZE + len(CLOSE_MARKER)
PACKED_SIZE = 293
EDIT_DUMP_SIZE = 298
INITIAL_DEVICE_BYTE = 0x27
CATEGORY_COUNT = 26
NAME_LENGTH = 16

# ---------------------------------------------------------------------------
# Record layout

OSC1_FREQ, OSC1_FINE, OSC1_SHAPE, OSC1_GLIDE, OSC1_KEY, OSC1_SUB = range(0, 6)
OSC2_FREQ, OSC2_FINE, OSC2_SHAPE, OSC2_GLIDE, OSC2_KEY, OSC2_SUB = range(6, 12)
SYNC, GLIDE_MODE, SLOP, BEND_RANGE, OSC_MIX, NOISE, FB_VOL, FB_GAIN = range(12, 20)
CUTOFF, RESONANCE, FILTER_KEY, AUDIO_MOD, POLES = range(20, 25)
FENV_AMT, FENV_VEL, FENV_DELAY, FENV_A, FENV_D, FENV_S, FENV_R = range(25, 32)
VCA_LEVEL, AENV_AMT, AENV_VEL, AENV_DELAY, AENV_A, AENV_D, AENV_S, AENV_R = range(32, 40)
PAN_SPREAD, VOLUME = 40, 41
LFO_BASE = 42          # five bytes per LFO: freq, shape, amount, dest, key sync
ENV3_DEST, ENV3_AMT, ENV3_VEL, ENV3_DELAY, ENV3_A, ENV3_D, ENV3_S, ENV3_R = range(62, 70)
ENV3_REPEAT = 70
MOD_BASE = 71          # three bytes per slot: source, amount, dest
WHEEL_AMT, WHEEL_DEST = 83, 84
PRESS_AMT, PRESS_DEST = 85, 86
BREATH_AMT, BREATH_DEST = 87, 88
VEL_AMT, VEL_DEST = 89, 90
FOOT_AMT, FOOT_DEST = 91, 92
UNI_MODE, UNI_ASSIGN, UNI_ON = 93, 94, 95
TEMPO, CLOCK_DIV, ARP_MODE, ARP_ON, SEQ_TRIG, SEQ_ON = range(101, 107)
SEQ_DEST_BASE = 107
CATEGORY = 117
SEQ_STEPS = 120
NAME_START = 184
RESERVED_START = 200

# Oscillator shapes
OFF, SAW, TRI, SAWTRI = 0, 1, 2, 3


def pulse(width):
    """Pulse shape with the given width 0..99 (50 is square)."""
    return 4 + max(0, min(99, int(width)))


SQUARE = pulse(50)

# LFO shapes
L_TRI, L_RSAW, L_SAW, L_SQUARE, L_RANDOM = range(5)

# Modulation destinations
(D_OFF, D_OSC1, D_OSC2, D_OSC_ALL, D_MIX, D_NOISE, D_PW1, D_PW2, D_PW_ALL,
 D_LPF, D_RES, D_AUDIO_MOD, D_VCA, D_PAN) = range(14)
D_LFO_FREQ = 14        # + LFO index; 18 = all
D_LFO_AMT = 19         # + LFO index; 23 = all
D_ENV1_AMT, D_ENV2_AMT, D_ENV3_AMT, D_ENV_ALL_AMT = 24, 25, 26, 27
D_ENV_ATTACK = 28      # filter, amp, env 3, all
D_ENV_DECAY = 32
D_ENV_RELEASE = 36
D_MOD_AMT = 40
D_FB_VOL, D_SUB1, D_SUB2, D_FB_GAIN = 44, 45, 46, 47

# Modulation sources
(S_OFF, S_SEQ1, S_SEQ2, S_SEQ3, S_SEQ4, S_LFO1, S_LFO2, S_LFO3, S_LFO4,
 S_FENV, S_AENV, S_ENV3, S_BEND, S_WHEEL, S_PRESS, S_BREATH, S_FOOT, S_EXPR,
 S_VEL, S_NOTE, S_NOISE) = range(21)
LAST_LISTED_SOURCE = S_NOISE

# Tempo-synced LFO rates (cycles measured in sequencer steps)
SYNC_32, SYNC_16, SYNC_8, SYNC_6, SYNC_4, SYNC_3, SYNC_2, SYNC_1_5, SYNC_1 = range(151, 160)
SYNC_2_3, SYNC_1_2, SYNC_1_3, SYNC_1_4 = range(160, 164)

# Clock divisions
DIV_QUARTER, DIV_8TH, DIV_8TH_TRIPLET, DIV_16TH, DIV_16TH_TRIPLET = 1, 2, 5, 6, 9

# Categories
(CAT_NONE, CAT_KEYS, CAT_ORGANS, CAT_STRINGS, CAT_SOFT_LEAD, CAT_BRIGHT_LEAD,
 CAT_RES_LEAD, CAT_SYNC, CAT_SOFT_BASS, CAT_BRIGHT_BASS, CAT_RES_BASS,
 CAT_SUB_BASS, CAT_BRASS, CAT_INSTRUMENTS, CAT_EVOLUTION, CAT_MOTION,
 CAT_SYNTH, CAT_VOX, CAT_BELLS, CAT_HARMONICS, CAT_SEQUENCE, CAT_PERCUSSION,
 CAT_NOISE, CAT_SOUND_FX, CAT_PADS, CAT_ARPEGGIATOR) = range(CATEGORY_COUNT)

CATEGORY_NAMES = [
    "- Not Assigned -", "Keys", "Organs", "Strings", "Soft Lead", "Bright Lead",
    "Res Lead", "Sync", "Soft Bass", "Bright Bass", "Res Bass", "Sub Bass",
    "Brass", "Instruments", "Evolution", "Motion", "Synth", "Vox", "Bells",
    "Harmonics", "Sequence", "Percussion", "Noise", "Sound FX", "Pads",
    "Arpeggiator",
]

# ---------------------------------------------------------------------------
# Value limits of the 200 parameter slots

MAXIMUM_ROWS = [
    ((0, 6), 120),
    ((1, 7), 100),
    ((2, 8), 103),
    ((4, 10, 12, 24, 70, 95, 104, 106), 1),
    ((13,), 3),
    ((14, 94, 105), 5),
    ((15, 102), 12),
    ((20,), 164),
    ((25, 63), 254),
    ((42, 47, 52, 57), 166),
    ((43, 48, 53, 58), 4),
    ((45, 50, 55, 60), 47),
    ((46, 51, 56, 61), 1),
    ((62,), 47),
    ((71, 74, 77, 80), 22),
    ((72, 75, 78, 81), 254),
    ((73, 76, 79, 82), 47),
    ((83, 85, 87, 89, 91), 254),
    ((84, 86, 88, 90, 92), 47),
    ((93,), 4),
    ((98,), 2),
    ((101,), 250),
    ((103,), 14),
    ((107, 109), 47),
    ((108, 110), 48),
    (tuple(range(120, 136)), 127),
    (tuple(range(136, 185)), 126),
]


def build_maxima():
    maxima = [127] * RESERVED_START
    for slots, maximum in MAXIMUM_ROWS:
        for slot in slots:
            maxima[slot] = maximum
    return maxima


MAXIMA = build_maxima()
MINIMA = [0] * RESERVED_START
MINIMA[TEMPO] = 30

# ---------------------------------------------------------------------------
# The initial program (the record a freshly initialised bank is filled with)

INITIAL_PROGRAM_VALUES = {
    0: 24, 1: 49, 2: 1, 4: 1, 6: 24, 7: 51, 8: 1, 10: 1, 14: 2, 15: 4, 16: 64,
    20: 148, 24: 1, 25: 127, 33: 127, 38: 64, 39: 64, 41: 120, 42: 80, 47: 80,
    52: 80, 57: 80, 63: 127, 72: 127, 75: 127, 78: 127, 81: 127, 83: 127,
    85: 127, 87: 127, 89: 127, 91: 127, 96: 60, 97: 100, 99: 60, 101: 120,
    102: 2, 107: 1, 108: 2, 109: 9, 111: 5, 112: 11, 113: 44, 114: 23,
    200: 16, 201: 32, 202: 64, 203: 128, 204: 1, 208: 2, 212: 4, 216: 8,
    220: 16, 224: 32, 228: 64, 232: 128, 237: 1, 241: 2, 245: 4, 249: 8,
    253: 16,
}


def initial_record():
    record = bytearray(RECORD_SIZE)
    for index, value in INITIAL_PROGRAM_VALUES.items():
        record[index] = value
    return record


# ---------------------------------------------------------------------------
# SysEx packing

def pack(record):
    """Seven data bytes per group, led by a byte holding their top bits."""
    assert len(record) == RECORD_SIZE
    packed = bytearray()
    for start in range(0, RECORD_SIZE, 7):
        group = record[start:start + 7]
        header = 0
        for k, value in enumerate(group):
            if value & 0x80:
                header |= 1 << k
        packed.append(header)
        packed.extend(value & 0x7F for value in group)
    assert len(packed) == PACKED_SIZE
    return packed


def unpack(packed):
    """Inverse of pack, reading each header by successive subtraction."""
    assert len(packed) == PACKED_SIZE
    record = bytearray(RECORD_SIZE)
    for group in range(37):
        header = packed[8 * group]
        size = 7 if group < 36 else 4
        for k in range(size):
            record[7 * group + k] = packed[8 * group + 1 + k]
        for k in range(6, -1, -1):
            weight = 1 << k
            if header >= weight:
                header -= weight
                if k < size:
                    record[7 * group + k] = (record[7 * group + k] + 128) % 256
    return record


def edit_buffer_dump(record, device):
    return bytes([0xF0, 0x01, device, 0x03]) + bytes(pack(record)) + bytes([0xF7])


# ---------------------------------------------------------------------------
# Program building helpers

def clamp(value, low, high):
    return max(low, min(high, value))


def signed(amount):
    """Bipolar amount byte: 127 is zero, 0 is -127, 254 is +127."""
    return clamp(127 + int(round(amount)), 0, 254)


class Patch:
    """One program record with allocators for its LFOs and modulation slots."""

    def __init__(self):
        self.b = initial_record()
        for index in range(RESERVED_START, RECORD_SIZE):
            self.b[index] = 0
        self.next_lfo = 0
        self.next_mod = 0
        self.env3_used = False

    def set(self, index, value):
        self.b[index] = clamp(int(round(value)), MINIMA[index], MAXIMA[index])

    def get(self, index):
        return self.b[index]

    def osc(self, n, freq, shape, fine=50, glide=0, sub=0, key=1):
        base = OSC1_FREQ if n == 1 else OSC2_FREQ
        self.set(base, freq)
        self.set(base + 1, fine)
        self.set(base + 2, shape)
        self.set(base + 3, glide)
        self.set(base + 4, key)
        self.set(base + 5, sub)

    def mixer(self, mix=64, noise=0, slop=1, bend=2, sync=0, fb_vol=0, fb_gain=0,
              glide_mode=0):
        self.set(OSC_MIX, mix)
        self.set(NOISE, noise)
        self.set(SLOP, slop)
        self.set(BEND_RANGE, bend)
        self.set(SYNC, sync)
        self.set(FB_VOL, fb_vol)
        self.set(FB_GAIN, fb_gain)
        self.set(GLIDE_MODE, glide_mode)

    def filt(self, cutoff, res=0, key=64, poles=1, audio_mod=0):
        self.set(CUTOFF, cutoff)
        self.set(RESONANCE, res)
        self.set(FILTER_KEY, key)
        self.set(POLES, poles)
        self.set(AUDIO_MOD, audio_mod)

    def fenv(self, amount, a, d, s, r, delay=0, vel=0):
        self.set(FENV_AMT, signed(amount))
        self.set(FENV_VEL, vel)
        self.set(FENV_DELAY, delay)
        self.set(FENV_A, a)
        self.set(FENV_D, d)
        self.set(FENV_S, s)
        self.set(FENV_R, r)

    def amp(self, a, d, s, r, delay=0, vel=40, level=0, amount=127, volume=118,
            spread=0):
        self.set(VCA_LEVEL, level)
        self.set(AENV_AMT, amount)
        self.set(AENV_VEL, vel)
        self.set(AENV_DELAY, delay)
        self.set(AENV_A, a)
        self.set(AENV_D, d)
        self.set(AENV_S, s)
        self.set(AENV_R, r)
        self.set(VOLUME, volume)
        self.set(PAN_SPREAD, spread)

    def lfo(self, freq, shape, amount, dest, key_sync=0):
        if self.next_lfo >= 4:
            raise ValueError("more than four LFOs")
        n = self.next_lfo
        self.next_lfo += 1
        base = LFO_BASE + 5 * n
        self.set(base, freq)
        self.set(base + 1, shape)
        self.set(base + 2, amount)
        self.set(base + 3, dest)
        self.set(base + 4, key_sync)
        return n

    def env3(self, dest, amount, a, d, s, r, delay=0, vel=0, repeat=0):
        if self.env3_used:
            raise ValueError("envelope 3 used twice")
        self.env3_used = True
        self.set(ENV3_DEST, dest)
        self.set(ENV3_AMT, signed(amount))
        self.set(ENV3_VEL, vel)
        self.set(ENV3_DELAY, delay)
        self.set(ENV3_A, a)
        self.set(ENV3_D, d)
        self.set(ENV3_S, s)
        self.set(ENV3_R, r)
        self.set(ENV3_REPEAT, repeat)

    def mod(self, source, amount, dest):
        if self.next_mod >= 4:
            raise ValueError("more than four modulation slots")
        n = self.next_mod
        self.next_mod += 1
        base = MOD_BASE + 3 * n
        self.set(base, source)
        self.set(base + 1, signed(amount))
        self.set(base + 2, dest)

    def wheel(self, amount, dest):
        self.set(WHEEL_AMT, signed(amount))
        self.set(WHEEL_DEST, dest)

    def pressure(self, amount, dest):
        self.set(PRESS_AMT, signed(amount))
        self.set(PRESS_DEST, dest)

    def breath(self, amount, dest):
        self.set(BREATH_AMT, signed(amount))
        self.set(BREATH_DEST, dest)

    def velocity(self, amount, dest):
        self.set(VEL_AMT, signed(amount))
        self.set(VEL_DEST, dest)

    def foot(self, amount, dest):
        self.set(FOOT_AMT, signed(amount))
        self.set(FOOT_DEST, dest)

    def mono(self, assign=4, mode=0):
        self.set(UNI_ON, 1)
        self.set(UNI_MODE, mode)
        self.set(UNI_ASSIGN, assign)

    def clock(self, bpm, div=DIV_16TH):
        self.set(TEMPO, bpm)
        self.set(CLOCK_DIV, div)

    def arp(self, mode, bpm, div):
        self.set(ARP_ON, 1)
        self.set(ARP_MODE, mode)
        self.clock(bpm, div)

    def seq(self, tracks, dests, bpm, div=DIV_16TH, trigger=0):
        self.set(SEQ_ON, 1)
        self.set(SEQ_TRIG, trigger)
        self.clock(bpm, div)
        for t in range(4):
            self.set(SEQ_DEST_BASE + t, dests[t] if t < len(dests) else D_OFF)
            steps = tracks[t] if t < len(tracks) and tracks[t] else [0] * 16
            for s in range(16):
                self.set(SEQ_STEPS + 16 * t + s, steps[s])

    def wheel_vibrato(self, depth=14, rate=82):
        n = self.lfo(rate, L_TRI, 0, D_OSC_ALL)
        self.wheel(depth, D_LFO_AMT + n)
        return n

    def delayed_vibrato(self, depth=6, rate=84, delay=55):
        n = self.lfo(rate, L_TRI, 0, D_OSC_ALL)
        self.env3(D_LFO_AMT + n, depth, 50, 0, 127, 40, delay=delay)
        return n

    def name(self, text):
        padded = text.ljust(NAME_LENGTH)
        if len(padded) != NAME_LENGTH:
            raise ValueError("name longer than 16 characters: %r" % text)
        for i, ch in enumerate(padded):
            self.b[NAME_START + i] = ord(ch)

    def category(self, value):
        self.b[CATEGORY] = value


def has(name, *words):
    lowered = name.lower()
    return any(word in lowered for word in words)


def jitter(rng, value, spread):
    return value + rng.randint(-spread, spread)


def common_expression(p, rng, cutoff_push=18):
    """Pressure opens the filter and velocity brightens: expected on any sound."""
    p.pressure(cutoff_push, D_LPF)
    p.breath(cutoff_push + 6, D_LPF)


# ---------------------------------------------------------------------------
# Sequencer pattern helpers (pitch steps count quarter tones, so 2 per semitone)

SCALES = {
    "minor": [0, 2, 3, 5, 7, 8, 10],
    "penta": [0, 3, 5, 7, 10],
    "dorian": [0, 2, 3, 5, 7, 9, 10],
    "phrygian": [0, 1, 3, 5, 7, 8, 10],
    "major": [0, 2, 4, 5, 7, 9, 11],
    "fifths": [0, 7, 12],
}
REST = 127
RESET = 126


def pitch_pattern(rng, scale, octaves=1, rest_chance=0.15, length=16):
    notes = [s + 12 * o for o in range(octaves + 1) for s in SCALES[scale]]
    notes = [n for n in notes if n <= 12 * octaves]
    steps = []
    for s in range(16):
        if s >= length:
            steps.append(0)
        elif s % 8 == 0:
            steps.append(0)
        elif rng.random() < rest_chance and steps[-2:] != [REST, REST]:
            steps.append(REST)
        else:
            steps.append(2 * rng.choice(notes))
    if length < 16:
        steps[length] = RESET
    return steps


def level_pattern(rng, low, high, accent_every=4):
    steps = []
    for s in range(16):
        if s % accent_every == 0:
            steps.append(high)
        else:
            steps.append(rng.randint(low, (low + high) // 2))
    return steps


def ramp_pattern(low, high):
    return [low + (high - low) * s // 15 for s in range(16)]


# ---------------------------------------------------------------------------
# Archetypes: each builder shapes a Patch from its name, index and RNG

def bass_osc(p, rng, name, k):
    if has(name, "square", "pulse"):
        shapes = (SQUARE, pulse(jitter(rng, 30, 8)))
    elif has(name, "tri"):
        shapes = (TRI, SQUARE)
    else:
        shapes = [(SAW, SAW), (SAW, SQUARE), (SAWTRI, SAW), (pulse(35), SAW)][k % 4]
    octave_down = 12 if k % 3 == 1 else 24
    p.osc(1, 24, shapes[0], fine=50, sub=rng.randint(30, 90))
    p.osc(2, octave_down, shapes[1], fine=jitter(rng, 52, 2))


def soft_bass(p, rng, name, k):
    bass_osc(p, rng, name, k)
    p.mixer(mix=rng.randint(35, 60), slop=1, bend=2)
    p.filt(rng.randint(44, 62), res=rng.randint(0, 20), key=32, poles=1)
    p.fenv(rng.randint(18, 36), 0, rng.randint(40, 62), rng.randint(20, 50), 20,
           vel=rng.randint(15, 35))
    p.amp(0, 64, rng.randint(100, 120), rng.randint(14, 26), vel=rng.randint(30, 55))
    p.mono(assign=4 if k % 2 else 0)
    if has(name, "glide", "sailor", "smooth"):
        p.set(OSC1_GLIDE, 22)
        p.set(OSC2_GLIDE, 22)
        p.set(GLIDE_MODE, 3)
    p.wheel(30, D_LPF)
    common_expression(p, rng)


def bright_bass(p, rng, name, k):
    bass_osc(p, rng, name, k)
    p.set(OSC1_SHAPE, SAW if not has(name, "pulse") else pulse(25))
    p.mixer(mix=rng.randint(50, 70), slop=1, bend=2,
            fb_vol=rng.choice([0, 0, 30, 50]), fb_gain=rng.randint(20, 60))
    p.filt(rng.randint(30, 50), res=rng.randint(10, 40), key=48, poles=1)
    p.fenv(rng.randint(60, 92), 0, rng.randint(30, 48), rng.randint(0, 22), 22,
           vel=rng.randint(25, 50))
    pluck = has(name, "pluck", "pick", "click", "slap")
    p.amp(0, 58 if pluck else 70, 30 if pluck else rng.randint(90, 118),
          rng.randint(14, 24), vel=rng.randint(40, 70))
    p.mono(assign=4)
    if has(name, "funk", "slap"):
        p.env3(D_OSC_ALL, 8, 0, 18, 0, 0)
    p.wheel(-30, D_ENV_DECAY + 0)
    common_expression(p, rng)


def res_bass(p, rng, name, k):
    wave = SQUARE if has(name, "square") or k % 3 == 2 else SAW
    p.osc(1, 24, wave, glide=rng.randint(18, 40))
    p.osc(2, 24, OFF, glide=rng.randint(18, 40))
    p.mixer(mix=0, slop=1, bend=2, glide_mode=3)
    p.filt(rng.randint(24, 44), res=rng.randint(92, 118), key=40,
           poles=0 if k % 2 else 1)
    p.fenv(rng.randint(60, 100), 0, rng.randint(34, 56), rng.randint(0, 12),
           rng.randint(15, 30), vel=rng.randint(40, 80))
    p.amp(0, 60, 105, 18, vel=rng.randint(35, 60))
    p.mono(assign=4)
    if has(name, "bubble", "gurgle", "liquid", "wet"):
        p.lfo(rng.randint(60, 90), L_TRI, rng.randint(10, 22), D_LPF)
    p.wheel(40, D_RES)
    p.velocity(30, D_ENV1_AMT)
    common_expression(p, rng)


def sub_bass(p, rng, name, k):
    p.osc(1, 12, TRI, sub=127)
    p.osc(2, 24, TRI if k % 2 else SQUARE, fine=jitter(rng, 50, 1))
    p.mixer(mix=rng.randint(10, 30), slop=1, bend=2)
    p.filt(rng.randint(40, 56), res=0, key=20, poles=1)
    p.fenv(rng.randint(4, 14), 0, 50, 60, 20)
    p.amp(rng.randint(0, 3), 70, 127, rng.randint(16, 30), vel=20)
    p.mono(assign=0)
    p.wheel(25, D_LPF)
    common_expression(p, rng, 10)


def soft_lead(p, rng, name, k):
    if has(name, "square"):
        w1, w2 = SQUARE, TRI
    elif has(name, "flute", "whistle", "ocarina"):
        w1, w2 = TRI, TRI
    else:
        w1, w2 = [(TRI, SAWTRI), (SAWTRI, TRI), (TRI, pulse(30))][k % 3]
    p.osc(1, 36, w1, glide=rng.randint(15, 35))
    p.osc(2, 48 if k % 2 else 43, w2, fine=jitter(rng, 50, 2), glide=rng.randint(15, 35))
    p.mixer(mix=rng.randint(20, 45), slop=2, bend=2,
            noise=12 if has(name, "flute", "breeze", "whistle") else 0)
    p.filt(rng.randint(72, 92), res=rng.randint(8, 30), key=64, poles=1)
    p.fenv(rng.randint(10, 25), rng.randint(10, 25), 60, 70, 40)
    p.amp(rng.randint(6, 18), 60, 115, rng.randint(28, 42), vel=30)
    p.mono(assign=4)
    p.delayed_vibrato(depth=rng.randint(4, 8), rate=rng.randint(78, 88))
    p.wheel_vibrato(depth=16)
    common_expression(p, rng)


def bright_lead(p, rng, name, k):
    p.osc(1, 36, SAW, fine=jitter(rng, 47, 1), glide=rng.randint(5, 20))
    p.osc(2, 36 if k % 3 else 43, SAW if k % 2 else SQUARE, fine=jitter(rng, 53, 1),
          glide=rng.randint(5, 20))
    p.mixer(mix=64, slop=2, bend=2)
    p.filt(rng.randint(92, 120), res=rng.randint(10, 30), key=64, poles=1)
    p.fenv(rng.randint(20, 40), 0, 60, 80, 40, vel=20)
    p.amp(0, 60, 120, rng.randint(26, 40), vel=25)
    detune = 2 + k % 3 if has(name, "wide", "fat", "unison", "stadium") else 0
    p.mono(assign=4, mode=detune)
    p.wheel_vibrato(depth=18)
    p.velocity(20, D_LPF)
    common_expression(p, rng, 24)


def res_lead(p, rng, name, k):
    wave = SQUARE if has(name, "square") else (SAW if k % 2 else pulse(30))
    p.osc(1, 36, wave, glide=rng.randint(10, 40))
    p.osc(2, 36, OFF)
    p.mixer(mix=0, slop=2, bend=2, glide_mode=1)
    whistle = has(name, "whistle", "singing", "voice")
    p.filt(rng.randint(52, 72), res=rng.randint(98, 122), key=127 if whistle else 80,
           poles=1)
    p.fenv(rng.randint(40, 70), rng.randint(0, 10), rng.randint(50, 70),
           rng.randint(30, 60), 40, vel=30)
    p.amp(rng.randint(0, 8), 60, 120, 36, vel=25)
    p.mono(assign=4)
    if has(name, "sweep"):
        p.lfo(rng.randint(20, 35), L_TRI, rng.randint(25, 40), D_LPF)
    p.wheel_vibrato(depth=14)
    p.pressure(30, D_RES)
    p.breath(30, D_LPF)


def sync_lead(p, rng, name, k):
    bass = has(name, "bass")
    root = 12 if bass else 36
    p.osc(1, root, SAW, glide=rng.randint(0, 20))
    p.osc(2, root + rng.randint(10, 22), SAW if k % 2 else SQUARE,
          glide=rng.randint(0, 20))
    p.mixer(mix=rng.randint(100, 127), slop=1, bend=2, sync=1)
    p.filt(rng.randint(96, 130), res=rng.randint(0, 25), key=64, poles=1)
    p.fenv(rng.randint(10, 30), 0, 60, 80, 30)
    pluck = has(name, "pluck", "stab", "chime")
    p.amp(0, 50 if pluck else 60, 20 if pluck else 118, 30, vel=35)
    if has(name, "wheel"):
        p.wheel(rng.randint(50, 80), D_OSC2)
    elif has(name, "slow", "drift", "wah", "vowel"):
        p.lfo(rng.randint(15, 45), L_TRI, rng.randint(30, 60), D_OSC2)
        p.wheel_vibrato(depth=14)
    else:
        p.env3(D_OSC2, rng.randint(40, 90), 0, rng.randint(45, 80), 0, 30,
               vel=rng.randint(20, 50))
        p.wheel_vibrato(depth=14)
    if not pluck and not has(name, "brass", "stab"):
        p.mono(assign=4)
    p.pressure(30, D_OSC2)
    p.breath(20, D_LPF)


def keys(p, rng, name, k):
    if has(name, "clav"):
        p.osc(1, 36, pulse(rng.randint(10, 18)))
        p.osc(2, 48, pulse(rng.randint(20, 30)), fine=51)
        p.mixer(mix=40, slop=0)
        p.filt(rng.randint(70, 90), res=rng.randint(30, 55), key=80, poles=0)
        p.fenv(rng.randint(40, 60), 0, 45, 20, 20, vel=50)
        p.amp(0, 62, 0, 28, vel=60)
        if has(name, "wah"):
            p.wheel(50, D_LPF)
            p.env3(D_LPF, 30, 5, 40, 0, 20)
    elif has(name, "toy", "mallet", "glass"):
        p.osc(1, 48, TRI)
        p.osc(2, 67 if has(name, "toy") else 60, TRI, fine=jitter(rng, 50, 2))
        p.mixer(mix=rng.randint(30, 50), slop=0)
        p.filt(rng.randint(110, 140), res=10, key=64)
        p.fenv(20, 0, 50, 0, 30, vel=40)
        p.amp(0, rng.randint(60, 75), 0, 50, vel=70)
        p.wheel_vibrato(depth=10)
    else:
        bright = has(name, "bright", "studio", "hammer", "honky")
        p.osc(1, 36, TRI)
        p.osc(2, 48 if k % 2 else 36, pulse(rng.randint(25, 45)), fine=jitter(rng, 51, 1))
        p.mixer(mix=rng.randint(25, 55), slop=1)
        p.filt(rng.randint(80, 96) if bright else rng.randint(60, 80), res=rng.randint(0, 15),
               key=72, poles=1)
        p.fenv(rng.randint(25, 45), 0, rng.randint(55, 70), 20, 35, vel=rng.randint(40, 70))
        p.amp(0, rng.randint(75, 92), rng.randint(0, 30), rng.randint(30, 45),
              vel=rng.randint(55, 80), spread=40)
        if has(name, "tine", "ep", "dream", "warm"):
            p.lfo(rng.randint(70, 85), L_TRI, rng.randint(4, 10), D_PAN)
        if has(name, "lo-fi", "barrel", "honky"):
            p.lfo(rng.randint(30, 50), L_RANDOM, 2, D_OSC_ALL)
        p.wheel_vibrato(depth=10)
    p.velocity(15, D_LPF)
    common_expression(p, rng, 12)


def organs(p, rng, name, k):
    if has(name, "church", "cathedral", "pipe"):
        p.osc(1, 24, SQUARE, sub=100)
        p.osc(2, 43, TRI, fine=51)
        p.filt(rng.randint(100, 125), res=0, key=64)
        p.amp(rng.randint(8, 16), 0, 127, rng.randint(40, 55), vel=0)
    elif has(name, "reed", "fair"):
        p.osc(1, 36, pulse(rng.randint(20, 30)))
        p.osc(2, 48, SQUARE, fine=52)
        p.filt(rng.randint(95, 115), res=rng.randint(10, 30), key=64, poles=0)
        p.amp(2, 0, 127, 15, vel=0)
    else:
        p.osc(1, 36, SQUARE, sub=rng.randint(60, 110))
        p.osc(2, 55 if k % 2 else 48, SQUARE if k % 3 else TRI, fine=jitter(rng, 50, 1))
        p.filt(rng.randint(115, 150), res=0, key=64)
        p.amp(0, 0, 127, rng.randint(5, 12), vel=0)
    p.mixer(mix=rng.randint(40, 70), slop=0, bend=2)
    p.set(POLES, 1)
    p.fenv(0, 0, 0, 0, 0)
    if has(name, "perc", "jazz", "combo"):
        # a short push towards the upper drawbar gives the key click
        p.env3(D_MIX, 40, 0, 38, 0, 0)
    p.lfo(rng.randint(92, 104), L_TRI, 2, D_OSC_ALL)
    p.lfo(rng.randint(92, 104), L_TRI, rng.randint(8, 16), D_PAN)
    p.wheel(rng.randint(30, 50), D_LFO_FREQ + 4)      # all LFOs: rotor speed-up
    p.set(PAN_SPREAD, 30)
    p.pressure(10, D_LPF)


def strings(p, rng, name, k):
    p.osc(1, 36, SAW, fine=jitter(rng, 47, 1))
    p.osc(2, 36 if not has(name, "cello") else 24, SAW if k % 2 else pulse(35),
          fine=jitter(rng, 53, 1))
    p.mixer(mix=64, slop=3, bend=2)
    bright = has(name, "bright", "machine", "tape")
    dark = has(name, "dark", "cello")
    cutoff = rng.randint(90, 105) if bright else (rng.randint(58, 70) if dark else rng.randint(70, 90))
    p.filt(cutoff, res=rng.randint(0, 12), key=64, poles=0 if has(name, "machine") else 1)
    pizz = has(name, "pizz")
    slow = has(name, "slow", "swell", "orchestra")
    attack = 0 if pizz else (rng.randint(70, 90) if slow else rng.randint(35, 55))
    p.fenv(rng.randint(15, 30), attack, 70, 90, 60)
    p.amp(attack, 50 if pizz else 70, 0 if pizz else rng.randint(105, 120),
          30 if pizz else rng.randint(58, 78), vel=30, spread=rng.randint(60, 100))
    p.lfo(rng.randint(55, 70), L_TRI, rng.randint(2, 4), D_OSC2)
    p.lfo(rng.randint(20, 40), L_TRI, rng.randint(10, 25), D_PW_ALL)
    p.wheel_vibrato(depth=12)
    common_expression(p, rng)


def brass(p, rng, name, k):
    low = has(name, "tuba", "horn")
    p.osc(1, 24 if has(name, "tuba") else 36, SAW, fine=jitter(rng, 48, 1))
    p.osc(2, 24 if has(name, "tuba") else 36, SAW if k % 2 else pulse(40), fine=jitter(rng, 52, 1))
    p.mixer(mix=64, slop=2, bend=2)
    soft = has(name, "soft", "velvet", "horn", "swell")
    p.filt(rng.randint(44, 56) if soft or low else rng.randint(54, 70),
           res=rng.randint(4, 16), key=64, poles=1)
    swell = has(name, "swell", "pad")
    stab = has(name, "stab", "sfz")
    p.fenv(rng.randint(45, 70), 70 if swell else rng.randint(12, 28),
           45 if stab else rng.randint(50, 65), 20 if stab else rng.randint(45, 70),
           rng.randint(25, 40), vel=rng.randint(30, 50))
    p.amp(60 if swell else rng.randint(4, 14), 60, 0 if stab else 115, rng.randint(22, 36),
          vel=35, spread=50)
    if not stab:
        p.env3(D_OSC_ALL, rng.randint(3, 6), 0, rng.randint(18, 28), 0, 0)
    if has(name, "trumpet"):
        p.mono(assign=4)
    p.wheel_vibrato(depth=12)
    p.velocity(20, D_ENV1_AMT)
    common_expression(p, rng, 25)


def pads(p, rng, name, k):
    flavour = k % 6
    if has(name, "pwm", "hollow") or flavour == 0:
        p.osc(1, 36, pulse(rng.randint(30, 45)), fine=49)
        p.osc(2, 36, pulse(rng.randint(30, 45)), fine=51)
        p.lfo(rng.randint(20, 40), L_TRI, rng.randint(20, 40), D_PW_ALL)
    elif has(name, "glass", "silver", "crystal", "frost", "snow", "ice") or flavour == 1:
        p.osc(1, 36, TRI)
        p.osc(2, 55 if k % 2 else 48, SAWTRI, fine=jitter(rng, 50, 2))
        p.lfo(rng.randint(15, 30), L_TRI, rng.randint(10, 20), D_MIX)
    elif has(name, "dark", "deep", "fog", "night", "moon") or flavour == 2:
        p.osc(1, 24, SAW, fine=48, sub=60)
        p.osc(2, 36, TRI, fine=52)
        p.lfo(rng.randint(10, 25), L_TRI, rng.randint(8, 20), D_LPF)
    elif has(name, "air", "ether", "mist", "ocean") or flavour == 3:
        p.osc(1, 36, SAWTRI, fine=48)
        p.osc(2, 43, TRI, fine=52)
        p.set(NOISE, rng.randint(20, 45))
        p.lfo(rng.randint(5, 15), L_TRI, rng.randint(20, 35), D_LPF)
    elif has(name, "sweep", "drift", "aurora", "bloom") or flavour == 4:
        p.osc(1, 36, SAW, fine=47)
        p.osc(2, 36, SAW, fine=53)
        p.lfo(rng.randint(4, 12), L_TRI, rng.randint(35, 55), D_LPF)
    else:
        p.osc(1, 36, SAW, fine=jitter(rng, 47, 1))
        p.osc(2, 48, pulse(40), fine=jitter(rng, 53, 1))
        p.lfo(rng.randint(25, 45), L_TRI, rng.randint(10, 25), D_PW2)
    p.set(OSC_MIX, rng.randint(50, 75))
    p.set(SLOP, 3)
    p.set(BEND_RANGE, 2)
    p.filt(rng.randint(62, 92), res=rng.randint(5, 35), key=50, poles=1)
    p.fenv(rng.randint(15, 35), rng.randint(60, 95), 90, rng.randint(60, 90),
           rng.randint(70, 95))
    p.amp(rng.randint(55, 95), 80, rng.randint(105, 127), rng.randint(75, 100),
          vel=20, spread=rng.randint(70, 127))
    p.lfo(rng.randint(50, 65), L_TRI, 2, D_OSC1)
    p.wheel(rng.randint(30, 45), D_LPF)
    p.velocity(-15, D_ENV_ATTACK + 1)
    common_expression(p, rng, 15)


INSTRUMENT_SHAPES = {
    # flavour: (osc1, osc2, osc2 offset, mix, noise, cutoff, res, poles,
    #           fenv amount, amp a, amp d, amp s, amp r)
    "flute": (TRI, SAWTRI, 12, 15, 30, 80, 10, 0, 10, 14, 60, 115, 30),
    "panflute": (TRI, TRI, 12, 10, 45, 75, 5, 0, 8, 10, 60, 110, 35),
    "clarinet": (SQUARE, TRI, 0, 20, 5, 72, 10, 1, 15, 8, 60, 118, 25),
    "oboe": (pulse(16), SAW, 0, 30, 0, 80, 45, 0, 20, 6, 60, 115, 25),
    "bassoon": (pulse(20), SAW, 0, 40, 0, 58, 35, 0, 15, 6, 60, 118, 25),
    "harmonica": (pulse(22), pulse(12), 0, 45, 8, 88, 30, 0, 25, 4, 60, 112, 20),
    "accordion": (pulse(25), pulse(25), 0, 64, 0, 100, 15, 1, 10, 3, 0, 127, 15),
    "cello": (SAW, SAW, 0, 60, 4, 70, 15, 1, 20, 25, 70, 115, 45),
    "harpsi": (pulse(12), SAW, 12, 45, 0, 110, 20, 1, 35, 0, 68, 0, 38),
    "guitar": (SAW, pulse(30), 12, 35, 0, 62, 15, 1, 55, 0, 76, 0, 35),
    "banjo": (pulse(14), SAW, 12, 40, 0, 80, 30, 0, 60, 0, 58, 0, 25),
    "marimba": (TRI, TRI, 24, 25, 0, 80, 0, 1, 30, 0, 56, 0, 40),
    "kalimba": (TRI, TRI, 31, 30, 0, 90, 20, 1, 30, 0, 62, 0, 45),
    "vibes": (TRI, TRI, 24, 20, 0, 100, 0, 1, 10, 0, 92, 0, 70),
    "steeldrum": (TRI, SQUARE, 19, 30, 0, 84, 40, 0, 40, 0, 66, 0, 45),
}


def instruments(p, rng, name, k, flavour):
    (w1, w2, offset, mix, noise, cutoff, res, poles, famt,
     a, d, s, r) = INSTRUMENT_SHAPES[flavour]
    root = 24 if flavour in ("bassoon", "cello") else 36
    p.osc(1, root, w1)
    p.osc(2, root + offset, w2, fine=jitter(rng, 51, 1))
    p.mixer(mix=mix, noise=noise, slop=1, bend=2)
    p.filt(jitter(rng, cutoff, 4), res=res, key=72, poles=poles)
    p.fenv(famt, max(0, a - 4), max(0, d - 5), s // 2, r, vel=40)
    p.amp(a, d, s, r, vel=55, spread=30)
    if flavour in ("flute", "panflute", "clarinet", "oboe", "bassoon", "cello", "harmonica"):
        p.delayed_vibrato(depth=rng.randint(4, 7), rate=rng.randint(80, 86))
        p.mono(assign=4)
        p.breath(60, D_VCA)
    elif flavour == "vibes":
        p.lfo(rng.randint(70, 80), L_TRI, 18, D_VCA)
    elif flavour == "steeldrum":
        p.env3(D_OSC2, 6, 0, 20, 0, 0)
    elif flavour == "accordion":
        p.lfo(rng.randint(75, 85), L_TRI, 3, D_OSC2)
    p.wheel_vibrato(depth=12)
    common_expression(p, rng, 12)


def bells(p, rng, name, k):
    ratios = [19, 24, 28, 31, 15, 22]
    p.osc(1, 48 if not has(name, "church", "temple", "tower", "tubular") else 36, TRI)
    p.osc(2, p.get(OSC1_FREQ) + ratios[k % len(ratios)], TRI if k % 2 else SQUARE,
          fine=jitter(rng, 50, 6))
    p.mixer(mix=rng.randint(40, 70), slop=0, bend=2,
            fb_vol=rng.randint(0, 30), fb_gain=rng.randint(0, 40))
    p.filt(rng.randint(105, 140), res=rng.randint(10, 40), key=64, poles=1,
           audio_mod=rng.randint(10, 40))
    long_tail = has(name, "church", "temple", "tower", "tubular", "pad")
    p.fenv(rng.randint(20, 40), 0, rng.randint(70, 90), 0, 80, vel=40)
    p.amp(0, rng.randint(96, 112) if long_tail else rng.randint(72, 92),
          30 if has(name, "pad") else 0, rng.randint(80, 100) if long_tail else 60,
          vel=60, spread=rng.randint(40, 90))
    # the strike is brightest at once and mellows as it rings
    p.env3(D_AUDIO_MOD, rng.randint(20, 50), 0, rng.randint(50, 80), 0, 50)
    p.wheel(30, D_AUDIO_MOD)
    p.velocity(30, D_AUDIO_MOD)
    common_expression(p, rng, 10)


def harmonics(p, rng, name, k):
    p.osc(1, 24, SAW if k % 2 else pulse(20))
    p.osc(2, 24 + 12 * (1 + k % 2) + (7 if k % 3 == 0 else 0), SAW, fine=jitter(rng, 50, 1))
    p.mixer(mix=rng.randint(50, 90), slop=1, bend=2, sync=1 if has(name, "sweep", "walk") else 0,
            fb_vol=rng.randint(50, 110), fb_gain=rng.randint(60, 110))
    p.filt(rng.randint(85, 120), res=rng.randint(20, 60), key=64, poles=1,
           audio_mod=rng.randint(20, 90))
    pluck = has(name, "pluck")
    p.fenv(rng.randint(20, 50), 0, 60, 40, 50)
    p.amp(0 if pluck else rng.randint(10, 40), 60, 0 if pluck else 120, 60, vel=30, spread=60)
    p.lfo(rng.randint(4, 14), L_TRI, rng.randint(20, 45), D_OSC2)
    p.lfo(rng.randint(6, 18), L_TRI, rng.randint(20, 40), D_FB_GAIN)
    p.lfo(rng.randint(8, 20), L_RSAW, rng.randint(15, 35), D_AUDIO_MOD)
    p.wheel(50, D_FB_VOL)
    common_expression(p, rng)


def vox(p, rng, name, k):
    low = has(name, "monk", "bass")
    p.osc(1, 24 if low else 36, SAW, fine=49)
    p.osc(2, 24 if low else 36, pulse(30), fine=52)
    p.mixer(mix=60, noise=rng.randint(5, 25) if has(name, "whisper") else 4, slop=2, bend=2)
    p.filt(rng.randint(60, 82), res=rng.randint(60, 95), key=64, poles=0)
    choir = has(name, "choir", "aah", "ooh", "pad", "monk")
    p.fenv(rng.randint(10, 25), 30 if choir else 5, 70, 80, 60)
    p.amp(rng.randint(40, 70) if choir else rng.randint(5, 15), 70, 120,
          rng.randint(60, 80) if choir else 40, vel=20, spread=80 if choir else 20)
    if has(name, "wah", "talk", "vowel", "formant"):
        # the filter envelope opening and closing reads as a vowel change
        p.env3(D_LPF, rng.randint(25, 45), 20, 60, 20, 40)
        p.lfo(rng.randint(30, 50), L_TRI, rng.randint(10, 20), D_RES)
        p.wheel_vibrato(depth=12)
    else:
        p.lfo(rng.randint(8, 20), L_TRI, rng.randint(8, 16), D_LPF)
        p.delayed_vibrato(depth=rng.randint(4, 7), rate=82)
        p.wheel(35, D_LPF)
    if has(name, "robot"):
        p.set(AUDIO_MOD, 40)
        p.set(OSC2_SHAPE, SQUARE)
    if has(name, "lead", "talk"):
        p.mono(assign=4)
    common_expression(p, rng)


def synth(p, rng, name, k):
    fifths = has(name, "fifth")
    octave = has(name, "octave")
    p.osc(1, 36, SAW if k % 3 else SQUARE if has(name, "square") else SAW, fine=jitter(rng, 48, 1))
    interval = 7 if fifths else (12 if octave else 0)
    p.osc(2, 36 + interval, SAW if k % 2 else pulse(rng.randint(25, 45)),
          fine=jitter(rng, 52, 1))
    if has(name, "square"):
        p.set(OSC1_SHAPE, SQUARE)
        p.set(OSC2_SHAPE, pulse(40))
    p.mixer(mix=64, slop=2, bend=2)
    p.filt(rng.randint(60, 95), res=rng.randint(5, 40), key=64, poles=1)
    stab = has(name, "stab", "pluck", "rave")
    p.fenv(rng.randint(35, 70), 0, rng.randint(45, 62) if stab else rng.randint(55, 75),
           10 if stab else rng.randint(40, 70), 35, vel=rng.randint(30, 50))
    p.amp(0 if stab else rng.randint(2, 12), 60 if stab else 70, 0 if stab else 115,
          rng.randint(25, 45), vel=rng.randint(40, 60), spread=rng.randint(40, 90))
    if has(name, "detune", "fat", "wide"):
        p.set(OSC1_FINE, 45)
        p.set(OSC2_FINE, 55)
        p.lfo(rng.randint(55, 70), L_TRI, 3, D_OSC2)
    p.wheel_vibrato(depth=14)
    p.velocity(20, D_LPF)
    common_expression(p, rng)


def evolution(p, rng, name, k):
    p.osc(1, 36 if k % 3 else 24, [SAW, SAWTRI, pulse(30), TRI][k % 4], fine=48)
    p.osc(2, 43 if k % 2 else 48, [SAW, TRI, SQUARE][k % 3], fine=52)
    p.mixer(mix=64, noise=rng.randint(0, 20), slop=3, bend=2,
            fb_vol=rng.randint(0, 40), fb_gain=rng.randint(10, 60))
    p.filt(rng.randint(50, 75), res=rng.randint(20, 60), key=50, poles=1)
    p.fenv(rng.randint(20, 40), rng.randint(90, 115), 100, 80, 100)
    p.amp(rng.randint(80, 105), 90, 127, rng.randint(95, 110), vel=10,
          spread=rng.randint(90, 127))
    p.lfo(rng.randint(2, 10), L_TRI, rng.randint(25, 45), D_LPF)
    p.lfo(rng.randint(3, 12), L_TRI if k % 2 else L_RANDOM, rng.randint(20, 40), D_MIX)
    p.lfo(rng.randint(5, 15), L_RSAW, rng.randint(10, 30), D_PAN)
    p.lfo(rng.randint(1, 6), L_TRI, rng.randint(4, 10), D_LFO_FREQ + 4)
    p.env3(D_FB_VOL if k % 2 else D_RES, rng.randint(20, 40), 110, 100, 90, 100)
    p.mod(S_VEL, 20, D_ENV1_AMT)
    p.wheel(40, D_LFO_AMT + 4)
    common_expression(p, rng)


def motion(p, rng, name, k):
    bass = has(name, "bass", "throb", "wobble")
    p.osc(1, 24 if bass else 36, SAW, fine=48, sub=80 if bass else 0)
    p.osc(2, 24 if bass else 36, SQUARE if k % 2 else SAW, fine=52)
    p.mixer(mix=64, slop=2, bend=2)
    p.filt(rng.randint(40, 60) if bass else rng.randint(55, 80), res=rng.randint(30, 70),
           key=50, poles=1)
    p.fenv(rng.randint(10, 30), 0, 60, 60, 40)
    pad = has(name, "pad", "strings", "chord", "saws")
    p.amp(rng.randint(10, 30) if pad else 0, 60, 120, 40 if pad else 25, vel=25,
          spread=60)
    rate = [SYNC_1, SYNC_2, SYNC_1_2, SYNC_4][k % 4]
    if has(name, "gate", "chopped", "stutter"):
        p.lfo(rng.choice([SYNC_1, SYNC_1_2]), L_SQUARE, 120, D_VCA, key_sync=1)
        p.set(VCA_LEVEL, 0)
    elif has(name, "tremolo", "heartbeat", "pump"):
        p.lfo(rng.choice([SYNC_4, SYNC_2]), L_RSAW, rng.randint(60, 90), D_VCA, key_sync=1)
    elif has(name, "pan"):
        p.lfo(SYNC_2, L_TRI, 127, D_PAN, key_sync=1)
    else:
        p.lfo(rate, L_TRI if bass else L_SAW, rng.randint(40, 70), D_LPF, key_sync=1)
    p.lfo(rng.choice([SYNC_8, SYNC_16]), L_TRI, rng.randint(10, 25), D_RES)
    if bass:
        p.mono(assign=4)
    p.clock(rng.randint(110, 140), DIV_16TH)
    p.wheel(50, D_LFO_AMT + 0)
    common_expression(p, rng)


def sequence(p, rng, name, k):
    scale = ["minor", "penta", "dorian", "phrygian", "major", "fifths"][k % 6]
    bass = has(name, "bass", "dub", "dark")
    octaves = 2 if has(name, "octave", "bubbl", "arcade") else 1
    length = [16, 16, 12, 16, 8, 16][k % 6]
    tracks = [pitch_pattern(rng, scale, octaves, rest_chance=0.2 if k % 2 else 0.1,
                            length=length),
              level_pattern(rng, 10, rng.randint(60, 100)),
              ramp_pattern(0, rng.randint(40, 90)) if k % 3 == 0
              else level_pattern(rng, 0, 60, accent_every=3),
              [rng.randint(20, 105) for _ in range(16)]]
    third_dest = [D_RES, D_ENV1_AMT, D_MIX][k % 3]
    fourth_dest = D_PAN if k % 2 else D_OFF
    if has(name, "octave"):
        tracks[0] = [0 if s % 2 == 0 else 24 for s in range(16)]
    if has(name, "acid"):
        third_dest = D_RES
    p.osc(1, 12 if bass else 24, SAW if k % 2 else SQUARE)
    p.osc(2, 24 if bass else 36, pulse(30) if k % 3 else SAW, fine=jitter(rng, 51, 1))
    p.mixer(mix=rng.randint(30, 60), slop=1, bend=2)
    p.filt(rng.randint(30, 55), res=rng.randint(30, 80) if has(name, "acid") else rng.randint(10, 50),
           key=50, poles=1)
    p.fenv(rng.randint(25, 55), 0, rng.randint(35, 55), 10, 25, vel=30)
    slow = has(name, "pad", "ambient", "drone")
    p.amp(20 if slow else 0, 55, 60 if slow else 0, 50 if slow else 22, vel=35,
          spread=rng.randint(30, 80))
    trigger = 4 if has(name, "key step") else (1 if k % 5 == 4 else 0)
    div = DIV_8TH if slow or has(name, "dub") else (DIV_16TH_TRIPLET if has(name, "tribal") else DIV_16TH)
    p.seq(tracks, [D_OSC_ALL, D_LPF, third_dest, fourth_dest],
          bpm=rng.randint(70, 95) if slow else rng.randint(100, 145), div=div, trigger=trigger)
    p.mono(assign=4)
    p.wheel(40, D_LPF)
    common_expression(p, rng)


def arpeggiator(p, rng, name, k):
    bass = has(name, "bass")
    p.osc(1, 24 if bass else 36, [SAW, SQUARE, pulse(25), TRI][k % 4])
    p.osc(2, 36 if bass else 48, [SAW, TRI, SAW, SQUARE][k % 4], fine=jitter(rng, 51, 1))
    p.mixer(mix=rng.randint(25, 55), slop=1, bend=2, sync=1 if has(name, "sync") else 0)
    res = rng.randint(70, 100) if has(name, "res") else rng.randint(5, 35)
    p.filt(rng.randint(55, 90), res=res, key=64, poles=1)
    p.fenv(rng.randint(30, 60), 0, rng.randint(35, 55), 10, 30, vel=30)
    p.amp(0, rng.randint(50, 66), rng.randint(0, 30), rng.randint(25, 45), vel=45,
          spread=rng.randint(50, 110))
    if has(name, "up"):
        mode = 0 if not has(name, "three") else 10
    elif has(name, "down"):
        mode = 1
    elif has(name, "random"):
        mode = 4
    elif has(name, "three oct"):
        mode = 12
    elif has(name, "wide", "sparkle", "glass", "chime"):
        mode = 7
    else:
        mode = [0, 2, 5, 3, 7, 1][k % 6]
    div = DIV_16TH_TRIPLET if has(name, "triplet") else (DIV_8TH if has(name, "soft", "dream") else DIV_16TH)
    p.arp(mode, rng.randint(95, 135) if not has(name, "fast") else 160, div)
    if has(name, "sync"):
        p.env3(D_OSC2, 50, 0, 45, 0, 20)
    p.lfo(SYNC_16, L_TRI, rng.randint(20, 35), D_LPF)
    p.wheel(40, D_LPF)
    common_expression(p, rng)


def percussion(p, rng, name, k, flavour):
    p.mixer(mix=0, slop=0, bend=0)
    p.set(OSC1_KEY, 0)
    p.set(OSC2_KEY, 0)
    p.filt(100, res=0, key=0, poles=1)
    p.fenv(0, 0, 0, 0, 0)
    if flavour == "kick":
        p.osc(1, rng.randint(14, 22), TRI, key=0)
        p.osc(2, 0, OFF, key=0)
        p.filt(rng.randint(60, 80), res=10, key=0)
        p.env3(D_OSC_ALL, rng.randint(45, 70), 0, rng.randint(24, 36), 0, 10)
        p.amp(0, rng.randint(52, 64), 0, 40, vel=60)
    elif flavour in ("snare", "rim"):
        p.osc(1, 40, TRI, key=0)
        p.osc(2, 47, TRI, key=0)
        p.mixer(mix=40, noise=rng.randint(90, 127), slop=0, bend=0)
        p.filt(rng.randint(110, 135), res=rng.randint(0, 20), key=0)
        p.env3(D_OSC_ALL, 20, 0, 14, 0, 0)
        short = flavour == "rim" or has(name, "tight")
        p.amp(0, 30 if short else rng.randint(42, 52), 0, 30 if short else 45, vel=60)
        if flavour == "rim":
            p.set(NOISE, 20)
            p.set(RESONANCE, 80)
    elif flavour in ("hatc", "hato", "shaker", "cymbal"):
        p.osc(1, 0, OFF, key=0)
        p.osc(2, 0, OFF, key=0)
        p.mixer(mix=0, noise=127, slop=0, bend=0)
        p.filt(rng.randint(150, 164), res=rng.randint(30, 70), key=0)
        decay = {"hatc": 22, "hato": 52, "shaker": 30, "cymbal": 80}[flavour]
        p.amp(8 if flavour == "shaker" else 0, decay, 0, decay, vel=60)
        if has(name, "metal"):
            p.osc(1, 96, SQUARE, key=0)
            p.osc(2, 103, SQUARE, key=0)
            p.mixer(mix=64, noise=80, slop=0, bend=0)
            p.set(AUDIO_MOD, 100)
        if flavour == "shaker":
            p.lfo(120, L_RANDOM, 30, D_LPF)
    elif flavour in ("tom", "conga"):
        deep = has(name, "deep")
        p.osc(1, 30 if deep else 40, TRI, key=1)
        p.osc(2, 0, OFF, key=0)
        p.filt(rng.randint(80, 100), res=20 if flavour == "conga" else 0, key=40)
        p.env3(D_OSC_ALL, 30 if flavour == "tom" else 10, 0, 35 if flavour == "tom" else 20, 0, 0)
        p.amp(0, 62 if deep else 55, 0, 50, vel=60)
    elif flavour == "clap":
        p.osc(1, 0, OFF, key=0)
        p.osc(2, 0, OFF, key=0)
        p.mixer(mix=0, noise=127, slop=0, bend=0)
        p.filt(118, res=30, key=0, poles=0)
        # a fast repeating envelope on the VCA gives the clap's flutter
        p.env3(D_VCA, 80, 0, 10, 0, 0, repeat=1)
        p.amp(0, 48, 0, 40, vel=60)
    elif flavour == "cowbell":
        p.osc(1, 76, SQUARE, key=0)
        p.osc(2, 83, SQUARE, key=0)
        p.mixer(mix=64, slop=0, bend=0)
        p.filt(115, res=45, key=0, poles=0)
        p.amp(0, 46, 0, 40, vel=60)
    elif flavour == "zap":
        p.osc(1, 50, SAW, key=1)
        p.osc(2, 0, OFF, key=0)
        p.filt(110, res=60, key=64)
        p.env3(D_OSC_ALL, 110, 0, 30, 0, 0)
        p.amp(0, 48, 0, 40, vel=60)
    p.set(VOLUME, 124)
    p.velocity(30, D_LPF)


def noise_sound(p, rng, name, k, flavour):
    p.osc(1, 36, OFF)
    p.osc(2, 36, OFF)
    p.mixer(mix=0, noise=127, slop=0, bend=2)
    p.filt(rng.randint(60, 90), res=rng.randint(60, 110), key=40, poles=1)
    p.fenv(0, 0, 0, 0, 0)
    p.amp(rng.randint(30, 70), 80, 127, rng.randint(60, 90), vel=20, spread=120)
    if flavour in ("wind", "wind2"):
        p.lfo(rng.randint(3, 10), L_RANDOM if flavour == "wind2" else L_TRI, 45, D_LPF)
        p.lfo(rng.randint(5, 12), L_TRI, 20, D_VCA)
        if flavour == "wind2":
            p.set(RESONANCE, 120)
            p.set(FILTER_KEY, 100)
    elif flavour == "surf":
        p.lfo(rng.randint(4, 8), L_TRI, 60, D_LPF)
        p.lfo(p.get(LFO_BASE), L_TRI, 60, D_VCA)
        p.set(RESONANCE, 10)
    elif flavour == "steam":
        p.filt(140, res=20, key=0)
        p.amp(10, 70, 0, 40, vel=40)
    elif flavour == "rain":
        p.filt(110, res=50, key=0)
        p.lfo(140, L_RANDOM, 50, D_LPF)
        p.lfo(130, L_RANDOM, 40, D_VCA)
    elif flavour == "wash":
        p.set(POLES, 0)
        p.lfo(6, L_TRI, 40, D_LPF)
    elif flavour == "static":
        p.osc(1, 60, pulse(10))
        p.mixer(mix=0, noise=120, slop=0, bend=2)
        p.lfo(110, L_RANDOM, 90, D_OSC1)
        p.lfo(90, L_SQUARE, 40, D_VCA)
    elif flavour == "breath":
        p.filt(70, res=70, key=127)
        p.amp(20, 60, 100, 30, vel=40)
        p.breath(80, D_VCA)
    elif flavour == "whoosh":
        p.filt(30, res=90, key=30)
        p.env3(D_LPF, 110, 60, 80, 0, 60)
        p.amp(40, 90, 0, 60, vel=30)
    p.wheel(50, D_RES)
    p.pressure(40, D_LPF)


def sound_fx(p, rng, name, k, flavour):
    p.osc(1, 60, SAW)
    p.osc(2, 60, OFF)
    p.mixer(mix=0, slop=0, bend=12)
    p.filt(120, res=20, key=64, poles=1)
    p.fenv(0, 0, 0, 0, 0)
    p.amp(0, 80, 127, 40, vel=20)
    if flavour == "siren":
        p.set(OSC1_SHAPE, SQUARE)
        p.lfo(rng.randint(30, 45), L_TRI, 60, D_OSC_ALL)
    elif flavour == "laser":
        p.osc(1, 84, SQUARE)
        p.env3(D_OSC_ALL, -110, 0, 45, 0, 30)
        p.amp(0, 50, 0, 30, vel=30)
    elif flavour == "ufo":
        p.osc(2, 67, TRI)
        p.set(OSC_MIX, 64)
        p.lfo(120, L_TRI, 30, D_OSC_ALL)
        p.lfo(6, L_TRI, 60, D_LFO_FREQ + 0)
        p.set(RESONANCE, 70)
    elif flavour == "bubbles":
        p.osc(1, 48, TRI)
        p.lfo(95, L_RANDOM, 60, D_OSC_ALL)
        p.env3(D_OSC_ALL, 40, 0, 30, 0, 0, repeat=1)
        p.set(RESONANCE, 80)
    elif flavour == "alarm":
        p.osc(1, 72, SQUARE)
        p.lfo(95, L_SQUARE, 30, D_OSC_ALL)
    elif flavour == "heli":
        p.mixer(mix=0, noise=127, slop=0, bend=12)
        p.osc(1, 12, SAW)
        p.filt(70, res=30, key=0)
        p.lfo(105, L_SQUARE, 127, D_VCA)
    elif flavour == "dive":
        p.osc(1, 96, SQUARE)
        p.env3(D_OSC_ALL, -127, 0, 110, 0, 60)
        p.amp(0, 110, 0, 60, vel=20)
    elif flavour == "riser":
        p.osc(1, 24, SAW)
        p.osc(2, 24, SAW, fine=55)
        p.mixer(mix=64, noise=60, slop=0, bend=12)
        p.filt(30, res=60, key=30)
        p.env3(D_OSC_ALL, 90, 115, 0, 127, 30)
        p.mod(S_ENV3, 100, D_LPF)
    elif flavour == "computer":
        p.osc(1, 72, SQUARE)
        p.lfo(110, L_RANDOM, 80, D_OSC_ALL)
        p.lfo(SYNC_1_4, L_SQUARE, 127, D_VCA, key_sync=1)
        p.clock(120, DIV_16TH)
    elif flavour == "drip":
        p.osc(1, 72, TRI)
        p.filt(90, res=110, key=64)
        p.env3(D_OSC_ALL, 40, 0, 22, 0, 0)
        p.amp(0, 40, 0, 30, vel=40)
    elif flavour == "phone":
        p.osc(1, 79, SQUARE)
        p.osc(2, 83, SQUARE)
        p.set(OSC_MIX, 64)
        p.lfo(125, L_SQUARE, 8, D_OSC_ALL)
        p.lfo(40, L_SQUARE, 127, D_VCA)
    elif flavour == "thunder":
        p.osc(1, 0, OFF)
        p.mixer(mix=0, noise=127, slop=0, bend=12)
        p.filt(40, res=40, key=0)
        p.env3(D_LPF, 60, 0, 100, 0, 90)
        p.lfo(60, L_RANDOM, 60, D_VCA)
        p.amp(10, 115, 0, 100, vel=30)
    elif flavour == "engine":
        p.osc(1, 6, pulse(20))
        p.osc(2, 7, SAW)
        p.set(OSC_MIX, 64)
        p.filt(60, res=50, key=0)
        p.lfo(100, L_SQUARE, 50, D_VCA)
        p.mod(S_WHEEL, 60, D_OSC_ALL)
    elif flavour == "coin":
        p.osc(1, 83, SQUARE)
        p.env3(D_OSC_ALL, 10, 0, 0, 127, 0, delay=14)
        p.amp(0, 60, 0, 40, vel=20)
    elif flavour == "spacewind":
        p.osc(1, 48, OFF)
        p.mixer(mix=0, noise=127, slop=0, bend=12)
        p.filt(70, res=115, key=80)
        p.lfo(4, L_TRI, 60, D_LPF)
        p.lfo(2, L_RANDOM, 40, D_RES)
        p.amp(70, 80, 127, 90, vel=10, spread=127)
    p.wheel(50, D_LFO_AMT + 0)
    p.pressure(40, D_LPF)


def template(p, rng, name, k):
    shape = SQUARE if has(name, "square") else (TRI if has(name, "tri") else SAW)
    p.osc(1, 36, shape)
    p.osc(2, 36, shape, fine=51)
    p.mixer(mix=64, slop=1, bend=2)
    p.filt(110, res=0, key=64, poles=1)
    p.fenv(20, 0, 60, 60, 30)
    p.amp(0, 60, 120, 30, vel=40)
    p.wheel_vibrato(depth=14)
    common_expression(p, rng)


# Every row: (key, category, builder, names). A name may carry a flavour for
# archetypes whose builder needs to know which instrument it is imitating.
ARCHETYPES = [
    ("softbass", CAT_SOFT_BASS, soft_bass, [
        "Velvet Floor", "Round Bottom", "Felt Bass", "Warm Wool Bass", "Mellow Mono",
        "Dusky Low End", "Cushion Bass", "Plush Bass", "Smooth Sailor", "Cocoa Bass",
        "Pillow Thump", "Soft Square Bass", "Tri Bass Gentle", "Brown Sugar Bass",
        "Quiet Giant"]),
    ("brightbass", CAT_BRIGHT_BASS, bright_bass, [
        "Snappy Saw Bass", "Rubber Pluck", "Punch Card Bass", "Bright Knuckle",
        "Spark Bass", "Funk Elastic", "Zinc Bass", "Hard Edge Low", "Clicky Bottom",
        "Buzz Saw Bass", "Tight Pick Bass", "Firm Attack", "Slap Synthetic",
        "Chrome Bass", "Pulse Bounce"]),
    ("resbass", CAT_RES_BASS, res_bass, [
        "Acid Puddle", "Squelch Line", "Res Rubber", "Chirp Bass", "Wet Filter Bass",
        "Liquid Low", "Quack Bass", "Resonant Crawl", "Bubble Bass", "Gurgle Mono",
        "Glide Acid", "Squeaky Floor", "Filter Whip", "Res Square Bass", "Tangy Bass"]),
    ("subbass", CAT_SUB_BASS, sub_bass, [
        "Deep Sub", "Sub Floor", "Basement Tri", "Pressure Zone", "Rumble Sine",
        "Low Tide", "Subway Hum", "Bedrock", "Floorboard Sub"]),
    ("softlead", CAT_SOFT_LEAD, soft_lead, [
        "Gentle Whistle", "Glass Flute Lead", "Tri Lead Soft", "Dreamy Solo", "Silk Line",
        "Mellow Glide", "Hush Lead", "Ocarina Synth", "Quiet Melody", "Pastel Lead",
        "Breeze Lead", "Humble Solo", "Soft Square Lead", "Cloud Singer", "Lullaby Lead"]),
    ("brightlead", CAT_BRIGHT_LEAD, bright_lead, [
        "Blazing Saws", "Wide Saw Lead", "Bright Solo", "Solar Lead", "Unison Fury",
        "Neon Line", "Sharp Tongue", "Laser Lead", "Stadium Lead", "Triumph Lead",
        "Fat Detune Lead", "Brilliant Mono", "Cutting Edge", "Searing Saw",
        "Hot Wire Lead"]),
    ("reslead", CAT_RES_LEAD, res_lead, [
        "Res Whistle", "Singing Filter", "Q Lead", "Peak Lead", "Scream Filter",
        "Res Glide Lead", "Nasal Lead", "Resonant Cry", "Howl Lead", "Peaky Square",
        "Filter Voice", "Res Sweep Lead"]),
    ("sync", CAT_SYNC, sync_lead, [
        "Sync Sweep", "Hard Sync Lead", "Sync Tear", "Sync Scream", "Sync Wheel",
        "Ripping Sync", "Sync Brass", "Metal Sync", "Sync Pluck", "Sync Wah",
        "Sync Bass", "Sync Vowel", "Slow Sync Drift", "Sync Chime", "Sync Stab"]),
    ("keys", CAT_KEYS, keys, [
        "Tine Piano", "Soft EP", "Bright EP", "Clav Funk", "Clavi Wah", "Dream Keys",
        "Reed Piano", "Velvet Keys", "Glass Keys", "Pluck Piano", "Toy Piano",
        "Hammer Keys", "Mallet Keys", "Studio EP", "Barrel Keys", "Honky Synth",
        "Warm Tines", "Lo-Fi Keys"]),
    ("organs", CAT_ORGANS, organs, [
        "Drawbar Nine", "Perc Organ", "Church Square", "Rock Organ", "Combo Organ",
        "Reed Organ", "Gospel Bars", "Rotor Organ", "Pipe Dream", "Cathedral 16",
        "Jazz Organ", "Fair Organ"]),
    ("strings", CAT_STRINGS, strings, [
        "String Section", "Silky Strings", "Ensemble Saw", "Warm Strings", "Bowed Saws",
        "Chamber Synth", "Slow Strings", "Bright Strings", "Tape Strings",
        "Cello Section", "Viola Swell", "Orchestra Pad", "Dark Strings",
        "Pizzicato Synth", "String Machine"]),
    ("brass", CAT_BRASS, brass, [
        "Brass Section", "Synth Horns", "Big Brass", "Soft Brass", "Brass Swell",
        "Fanfare", "Brass Stab", "Tuba Synth", "Trumpet Lead", "Horn Pad",
        "French Horn Syn", "Brassy Poly", "Velvet Horns", "Bright Brass", "Sfz Brass"]),
    ("pads", CAT_PADS, pads, [
        "Warm Pad", "PWM Pad", "Glass Pad", "Dark Pad", "Sweep Pad", "Airy Pad",
        "Soft Cloud", "Evening Pad", "Moon Pad", "Snow Pad", "Deep Space Pad",
        "Ether Pad", "Halo Pad", "Velvet Pad", "Mist Pad", "Amber Pad", "Drift Pad",
        "Frost Pad", "Slow Bloom", "Ocean Pad", "Aurora Pad", "Twilight Pad",
        "Wide Saw Pad", "Hollow Pad", "Silver Pad", "Fog Bank", "Calm Pad"]),
    ("instruments", CAT_INSTRUMENTS, instruments, [
        ("Synth Flute", "flute"), ("Clarinet Synth", "clarinet"), ("Oboe Synth", "oboe"),
        ("Harpsichord", "harpsi"), ("Marimba Synth", "marimba"),
        ("Nylon Pluck", "guitar"), ("Kalimba Synth", "kalimba"),
        ("Bassoon Synth", "bassoon"), ("Cello Solo", "cello"),
        ("Harmonica Synth", "harmonica"), ("Accordion Synth", "accordion"),
        ("Steel Drum Syn", "steeldrum"), ("Pan Flute Syn", "panflute"),
        ("Banjo Pluck", "banjo"), ("Vibraphone Syn", "vibes")]),
    ("bells", CAT_BELLS, bells, [
        "Glass Bell", "Tubular Synth", "Chime Tree", "Music Box", "Temple Bell",
        "Bell Pad", "Crystal Bell", "Tiny Bells", "Church Bell", "Gamelan Synth",
        "Ring Bell", "Ice Bell", "Bright Chime", "Hand Bells", "Bell Tower"]),
    ("harmonics", CAT_HARMONICS, harmonics, [
        "Harmonic Sweep", "Overtone Drone", "Feedback Organ", "Spectral Buzz",
        "Partial Walk", "Harmonic Pluck", "Audio Mod Grit", "Overtone Pad",
        "Feedback Growl"]),
    ("vox", CAT_VOX, vox, [
        "Choir Synth", "Ooh Voice", "Aah Voice", "Wah Vox", "Vocal Lead", "Robot Choir",
        "Whisper Vox", "Formant Bass", "Talkbox Synth", "Monk Drone", "Vowel Shift",
        "Vox Pad"]),
    ("synth", CAT_SYNTH, synth, [
        "Poly Stab", "Fifths Stab", "Bright Poly", "Soft Poly", "Analog Poly",
        "Square Poly", "Rave Stab", "Poly Pluck", "Retro Poly", "Saw Chord Stab",
        "Detune Poly", "Velocity Poly", "Brassy Synth", "Soft Synth Key", "Octave Poly",
        "Fat Poly", "Classic Synth", "Wide Poly"]),
    ("evolution", CAT_EVOLUTION, evolution, [
        "Slow Evolution", "Shifting Sands", "Morphing Tide", "Time Lapse", "Glacier",
        "Tectonic", "Nebula", "Slow Motion Pad", "Growing Garden", "Changing Skies",
        "Random Walk", "Drift Machine", "Metamorphosis", "Lava Lamp", "Deep Current"]),
    ("motion", CAT_MOTION, motion, [
        "Pulse Gate", "Rhythm Pad", "Trance Gate", "Wobble Bass", "Chopped Pad",
        "Sync Wobble", "Stutter Chord", "Tremolo Keys", "Filter Pulse", "Swing Motion",
        "Throb Bass", "Ping Pong Pan", "Gated Strings", "Heartbeat", "Pumping Saws"]),
    ("sequence", CAT_SEQUENCE, sequence, [
        "Seq Bassline", "Minor Run", "Pentatonic Seq", "Berlin Seq", "Octave Bounce",
        "Acid Seq", "Pulse Seq", "Dark Seq", "Bright Seq", "Techno Seq", "Ambient Seq",
        "Dub Seq", "Electro Seq", "Funky Seq", "Seq Pluck", "Slow Seq Pad",
        "Bubbling Seq", "Tribal Seq", "Cyber Seq", "Hypno Seq", "Key Step Seq",
        "Filter Seq", "Arcade Seq", "Seq Drone"]),
    ("arp", CAT_ARPEGGIATOR, arpeggiator, [
        "Arp Pluck", "Up Arp", "Down Arp", "Random Arp", "Triplet Arp", "Sparkle Arp",
        "Bass Arp", "Wide Arp", "Glass Arp", "Three Oct Arp", "Sync Arp", "Soft Arp",
        "Bouncy Arp", "Res Arp", "Chime Arp", "Square Arp", "Dreamy Arp", "Fast Arp"]),
    ("percussion", CAT_PERCUSSION, percussion, [
        ("Analog Kick", "kick"), ("Deep Kick", "kick"), ("Punch Kick", "kick"),
        ("Snare Drum", "snare"), ("Tight Snare", "snare"), ("Noise Snare", "snare"),
        ("Closed Hat", "hatc"), ("Open Hat", "hato"), ("Metal Hat", "hatc"),
        ("Synth Tom", "tom"), ("Deep Tom", "tom"), ("Hand Clap", "clap"),
        ("Cowbell Synth", "cowbell"), ("Rim Click", "rim"), ("Conga Synth", "conga"),
        ("Shaker", "shaker"), ("Crash Noise", "cymbal"), ("Zap Drum", "zap")]),
    ("noise", CAT_NOISE, noise_sound, [
        ("Wind Noise", "wind"), ("Surf", "surf"), ("Steam Vent", "steam"),
        ("Rain Noise", "rain"), ("Howling Wind", "wind2"), ("Pink Wash", "wash"),
        ("Radio Static", "static"), ("Breath Noise", "breath"), ("Whoosh", "whoosh")]),
    ("soundfx", CAT_SOUND_FX, sound_fx, [
        ("Siren", "siren"), ("Laser Zap", "laser"), ("UFO Landing", "ufo"),
        ("Bubbles", "bubbles"), ("Alarm Clock", "alarm"), ("Helicopter", "heli"),
        ("Dive Bomb", "dive"), ("Riser", "riser"), ("Computer Talk", "computer"),
        ("Water Drip", "drip"), ("Phone Ring", "phone"), ("Thunder", "thunder"),
        ("Engine Idle", "engine"), ("Coin Blip", "coin"), ("Space Wind", "spacewind")]),
    ("template", CAT_NONE, template, [
        "Basic Saw", "Basic Square", "Basic Triangle"]),
]


def build_program(key, category, builder, index, entry):
    name, flavour = entry if isinstance(entry, tuple) else (entry, None)
    rng = random.Random("%s:%d" % (key, index))
    # Programs are dealt round-robin over the banks, so a plain index would
    # tie every "index % 3" variation to one bank; this walks all variations
    # within each bank instead.
    variant = index // BANK_COUNT + 2 * (index % BANK_COUNT)
    p = Patch()
    if flavour is None:
        builder(p, rng, name, variant)
    else:
        builder(p, rng, name, variant, flavour)
    p.name(name)
    p.category(category)
    return bytes(p.b)


def build_banks():
    """Deals each archetype's programs round-robin over the banks, so every
    bank carries the whole range of sounds in the table's order."""
    banks = [[] for _ in range(BANK_COUNT)]
    for key, category, builder, entries in ARCHETYPES:
        if len(entries) % BANK_COUNT:
            raise ValueError("%s: %d programs do not split over the banks" % (key, len(entries)))
        for index, entry in enumerate(entries):
            banks[index % BANK_COUNT].append(build_program(key, category, builder, index, entry))
    for n, bank in enumerate(banks):
        if len(bank) != BANK_PROGRAMS:
            raise ValueError("bank %d holds %d programs" % (n, len(bank)))
    return banks


def factory_image(banks):
    return OPEN_MARKER + b"".join(b"".join(bank) for bank in banks) + CLOSE_MARKER


# ---------------------------------------------------------------------------
# Self-checks

def check_record(record, where, errors):
    if len(record) != RECORD_SIZE:
        errors.append("%s: record of %d bytes" % (where, len(record)))
        return
    for slot in range(RESERVED_START):
        if not MINIMA[slot] <= record[slot] <= MAXIMA[slot]:
            errors.append("%s: byte %d = %d outside %d..%d" %
                          (where, slot, record[slot], MINIMA[slot], MAXIMA[slot]))
    if any(record[RESERVED_START:]):
        errors.append("%s: bytes 200..255 not all zero" % where)
    if record[CATEGORY] >= CATEGORY_COUNT:
        errors.append("%s: category %d" % (where, record[CATEGORY]))
    for n in range(4):
        if record[MOD_BASE + 3 * n] > LAST_LISTED_SOURCE:
            errors.append("%s: modulation source %d unlisted" % (where, n + 1))
    name = record[NAME_START:NAME_START + NAME_LENGTH]
    if any(c < 32 or c > 126 for c in name):
        errors.append("%s: unprintable name byte" % where)
    if not bytes(name).strip():
        errors.append("%s: blank name" % where)


def check_factory(image):
    errors = []
    if len(image) != FACTORY_SIZE:
        errors.append("factory data is %d bytes, not %d" % (len(image), FACTORY_SIZE))
        return errors
    if image[:13] != OPEN_MARKER or image[-13:] != CLOSE_MARKER:
        errors.append("factory data markers are wrong")
    names = set()
    for bank in range(BANK_COUNT):
        for program in range(BANK_PROGRAMS):
            offset = len(OPEN_MARKER) + bank * BANK_SIZE + program * RECORD_SIZE
            record = image[offset:offset + RECORD_SIZE]
            where = "bank %d program %d" % (bank, program)
            check_record(record, where, errors)
            name = bytes(record[NAME_START:NAME_START + NAME_LENGTH]).decode("latin-1")
            folded = name.strip().lower()
            if folded in names:
                errors.append("%s: name %r used twice" % (where, name))
            names.add(folded)
    return errors


def check_initial(dump):
    errors = []
    if len(dump) != EDIT_DUMP_SIZE:
        errors.append("initial program dump is %d bytes" % len(dump))
        return errors
    if dump[:4] != bytes([0xF0, 0x01, INITIAL_DEVICE_BYTE, 0x03]) or dump[-1] != 0xF7:
        errors.append("initial program dump frame is wrong")
    if any(b > 0x7F for b in dump[1:-1]):
        errors.append("initial program dump holds a byte above 127")
    if bytes(unpack(dump[4:-1])) != bytes(initial_record()):
        errors.append("initial program does not survive pack and unpack")
    return errors


def check_packing():
    errors = []
    rng = random.Random("packing")
    for record in (bytes([0x80] * RECORD_SIZE), bytes(range(256)),
                   bytes(rng.randrange(256) for _ in range(RECORD_SIZE))):
        if bytes(unpack(pack(record))) != record:
            errors.append("pack/unpack round trip failed")
    all_top = pack(bytes([0x80] * RECORD_SIZE))
    if [all_top[8 * g] for g in range(36)] != [0x7F] * 36 or all_top[288] != 0x0F:
        errors.append("headers of an all-0x80 record are wrong")
    return errors


# ---------------------------------------------------------------------------

def write_file(path, data):
    """Writes beside the target first so an interrupted run leaves no half file."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    temporary = path + ".tmp"
    with open(temporary, "wb") as handle:
        handle.write(data)
    os.replace(temporary, path)


def category_summary(banks):
    counts = [0] * CATEGORY_COUNT
    for bank in banks:
        for record in bank:
            counts[record[CATEGORY]] += 1
    return ", ".join("%s %d" % (CATEGORY_NAMES[c], counts[c])
                     for c in range(CATEGORY_COUNT) if counts[c])


def main():
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
    out_dir = os.path.join(root, "resources", "factory")

    banks = build_banks()
    image = factory_image(banks)
    dump = edit_buffer_dump(initial_record(), INITIAL_DEVICE_BYTE)

    errors = check_packing() + check_factory(image) + check_initial(dump)
    if errors:
        for error in errors[:50]:
            print("factorygen: " + error, file=sys.stderr)
        print("factorygen: %d problem(s); nothing written" % len(errors), file=sys.stderr)
        return 1

    write_file(os.path.join(out_dir, "factory_data.bin"), image)
    write_file(os.path.join(out_dir, "initial_program.syx"), dump)

    with open(os.path.join(out_dir, "factory_data.bin"), "rb") as handle:
        errors = check_factory(handle.read())
    with open(os.path.join(out_dir, "initial_program.syx"), "rb") as handle:
        errors += check_initial(handle.read())
    if errors:
        for error in errors[:50]:
            print("factorygen: " + error, file=sys.stderr)
        return 1

    print("factorygen: wrote %d bytes of factory data and a %d-byte initial program"
          % (len(image), len(dump)))
    print("factorygen: categories: " + category_summary(banks))
    return 0


if __name__ == "__main__":
    sys.exit(main())
