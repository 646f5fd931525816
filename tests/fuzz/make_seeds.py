#!/usr/bin/env python3
"""Writes the small seed corpus of each fuzz target into corpus/<target>/.

The seeds are a few valid inputs and a few broken ones; libFuzzer grows its own corpus from
them. Rerun after changing an input layout:  python3 tests/fuzz/make_seeds.py
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def record(seed):
    data = bytearray((seed * 7 + i * 13) & 0xFF for i in range(256))
    data[184:200] = (b"Seed %-11d" % seed)[:16]
    return bytes(data)


def pack(rec):
    out = bytearray()
    for g in range(37):
        group = rec[7 * g: 7 * g + 7]
        header = 0
        for k, b in enumerate(group):
            if b & 0x80:
                header |= 1 << k
        out.append(header)
        out.extend(b & 0x7F for b in group)
    return bytes(out)


def program_dump(bank, number, rec):
    return bytes([0xF0, 0x01, 0x29, 0x02, bank, number]) + pack(rec) + b"\xF7"


def edit_dump(rec):
    return bytes([0xF0, 0x01, 0x29, 0x03]) + pack(rec) + b"\xF7"


def global_dump(values):
    body = bytearray()
    for v in values:
        body += bytes([v & 0x0F, v >> 4])
    return bytes([0xF0, 0x01, 0x29, 0x0F]) + bytes(body) + b"\xF7"


def settings(entries):
    return "".join("^|%s|^" % e for e in entries).encode("latin-1")


def default_entries():
    e = ["1.4.4", "-1", "-1", "-1", "100", "0", "", "", "1"]
    return e + ["0"] * (50 - len(e))


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    r1, r2 = record(1), record(2)

    t = "fuzz_program_record"
    write(t, "raw-record", r1)
    write(t, "edit-dump", edit_dump(r1))
    write(t, "program-dump", program_dump(1, 5, r2))
    write(t, "two-dumps-with-gap", program_dump(0, 0, r1) + b"\x00\x11\x22" + program_dump(0, 1, r2))
    write(t, "dump-missing-f7", program_dump(0, 0, r1)[:-1] + b"\x00")
    write(t, "length-299", edit_dump(r1) + b"\x00")

    t = "fuzz_controller_sysex"          # steering byte, then the message
    write(t, "program-dump", b"\x00" + program_dump(1, 5, r1))
    write(t, "bulk-progress", b"\x03" + program_dump(2, 17, r2))
    write(t, "bulk-last-of-all", b"\x07" + program_dump(3, 127, r1))
    write(t, "edit-dump", b"\x00" + edit_dump(r2))
    write(t, "global-dump", b"\x00" + global_dump([0x13, 0x0A, 1, 2, 3]))
    write(t, "bank-9", b"\x00" + program_dump(9, 0, r1))
    write(t, "other-device", b"\x00" + bytes([0xF0, 0x01, 0x2A, 0x02]) + program_dump(0, 0, r1)[4:])
    write(t, "short", b"\x00\xF0\x01\x29")

    t = "fuzz_synth_input"                # steering byte, then operations
    def piece(data):
        assert 1 <= len(data) <= 32
        return bytes([((len(data) - 1) << 3) | 3]) + data

    def pieces(data, size):
        return b"".join(piece(data[i:i + size]) for i in range(0, len(data), size))

    knob = bytes([0xB0, 99, 0, 0xB0, 98, 21, 0xB0, 6, 0, 0xB0, 38, 50])
    write(t, "knob-turn", b"\x00" + pieces(knob, 3) + b"\x00")
    write(t, "program-dump-in-pieces", b"\x00" + pieces(program_dump(1, 5, r1), 32) + b"\x00")
    write(t, "dump-with-clock-between", b"\x00" + pieces(program_dump(0, 3, r2)[:100], 25) + piece(b"\xF8")
          + pieces(program_dump(0, 3, r2)[100:], 25) + b"\x00")
    write(t, "bank-and-program", b"\x00" + piece(bytes([0xB0, 0, 0])) + piece(bytes([0xB0, 32, 2]))
          + piece(bytes([0xC0, 5])) + b"\x00")
    stream = bytes([0x90, 60, 100, 62, 100, 0xF8, 64, 0]) + program_dump(0, 0, r1) + bytes([0xB0, 99, 0, 98, 21, 6, 0, 38, 9])
    write(t, "stream-running-status", b"\x10" + pieces(stream, 31) + b"\x01\x00")
    write(t, "thru-and-keyboard", b"\x03" + piece(bytes([0x90, 60, 100])) + bytes([(2 << 3) | 2, 0xB0, 7, 100])
          + bytes([(2 << 3) | 2, 0xB0, 99, 1]) + b"\x00\x01")

    t = "fuzz_host_chunks"                # steering byte, then the chunk
    write(t, "bank-chunk", b"\x06" + r1 + r2)
    write(t, "program-chunk", b"\x07" + r2)
    write(t, "program-chunk-in-slot-9", b"\x0F" + bytes([73]) + r1)
    write(t, "wrong-tag", b"\x04ZurodIvuvinbank" + b"Version100" + r1)
    write(t, "short-bank", b"\x02" + r1)

    t = "fuzz_host_block"                 # steering, block size, then blocks
    def block(flags, values, samples, events):
        out = bytes([flags]) + bytes(values) + bytes([samples, len(events)])
        for position, data in events:
            out += bytes([position, len(data) - 1]) + data
        return out

    playing = 0x01 | 0x08 | 0x10         # playing, with tempo and position
    notes = [(16, bytes([0x90, 60, 100])), (40, bytes([0xB0, 7, 90])), (60, bytes([0x80, 60, 0]))]
    write(t, "playing-with-notes", b"\x08\x3F" + block(playing, [80, 40], 255, notes)
          + block(playing, [80, 41], 255, notes))
    write(t, "looping-48k", b"\x09\x20" + block(playing | 0x04 | 0x20, [120, 44, 40, 48], 127, []) * 3)
    write(t, "nrpn-and-program-from-host", b"\x00\x10" + block(0, [], 63, [(0, bytes([0xB0, 99, 1])), (1, bytes([0xC0, 5])),
          (2, bytes([0xF0, 0x01, 0x29, 0x06, 0xF7]))]))
    write(t, "no-play-head", b"\x28\x10" + block(0x80, [], 63, [(200, bytes([0x90, 61, 1]))]))
    write(t, "nan-tempo", b"\x08\x10" + block(playing, [200, 0, 0, 0, 0, 0, 0, 0xF8, 0x7F, 40], 63, []))

    t = "fuzz_settings_file"              # steering byte, then the file
    e = default_entries()
    write(t, "defaults", b"\x00" + settings(e))
    e2 = list(e); e2[1] = "1"; e2[2] = "1"; e2[3] = "1"; e2[42] = "17"; e2[10] = "333"; e2[11] = "5"
    write(t, "start-up-ports-channel", b"\x01" + settings(e2 + ["0"] * 32))
    write(t, "two-entries", b"\x01" + settings(["1", "2"]))
    write(t, "five-chars", b"\x00^|1|^"[:6])
    write(t, "marks-only", b"\x00|^|^|^^|^|")
    write(t, "text-between", b"\x00" + settings(["a"]) + b"xy" + settings(["b", "-12abc", ""]))
    write(t, "changed-before-shut-down", b"\x03" + settings(e))
    write(t, "unreadable-changed-before-shut-down", b"\x03" + settings(["1", "2"]))

    t = "fuzz_user_bank_file"             # steering byte (length choice), then the contents
    write(t, "as-given", b"\x00*Mopho  Data >" + r1 + r2)
    write(t, "length-1000", b"\x01" + r1)
    write(t, "length-1001", b"\x02" + r2)
    write(t, "one-slot-short", b"\x03" + r1)
    write(t, "one-slot", b"\x04" + r1)
    write(t, "whole-layout-rewritten", b"\x0E*Mopho  Data >" + r2)
    write(t, "longer-than-layout", b"\x07" + r1)
    write(t, "short-file-rewritten", b"\x0A" + r1)

    t = "fuzz_program_files"
    write(t, "edit-dump-after-bytes", b"abc\x00" + edit_dump(r1))
    write(t, "two-program-dumps", program_dump(0, 0, r1) + program_dump(0, 1, r2))
    write(t, "f0-without-f7", b"\x00\x00\xF0" + b"\x01" * 20)
    write(t, "raw-record-in-sysex", b"\x00" * 4 + b"\xF0" + r1[1:255].replace(b"\xF7", b"\x00").replace(b"\xF0", b"\x00") + b"\xF7")
    write(t, "nine-bytes", b"\xF0\x01\x29\x03\x00\x00\x00\x00\xF7")
    write(t, "dump-in-garbage", b"\x55" * 17 + program_dump(3, 9, r2) + b"\xF7\xF0" * 5)


if __name__ == "__main__":
    main()
