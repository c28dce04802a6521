#!/usr/bin/env python3
"""An independent reader and writer of DBC files for the tests: Debian's canmatrix.

  dbc_oracle.py write FRAMES.json OUT.dbc    writes a DBC of the frames the JSON lists
  dbc_oracle.py describe IN.dbc OUT.txt    writes what canmatrix reads in a DBC, one
                                           line per node, message and signal

FRAMES.json: {"nodes": [...], "value_tables": {"name": {"0": "text"}},
            "frames": [{"name", "id", "extended", "size", "cycle", "fd", "transmitter",
                        "comment", "signals": [{"name", "start", "size", "little",
                        "signed", "factor", "offset", "unit", "receivers", "mux"
                        ("M" or a number), "values": {"0": "text"}, "comment"}]}]}
Output goes to files: canmatrix talks on standard error and output.
"""
import json
import logging
import sys

import canmatrix
import canmatrix.formats

logging.disable(logging.CRITICAL)


def signal_of(sig):
    mux = sig.get("mux")
    signal = canmatrix.Signal(
        sig["name"],
        start_bit=sig["start"],
        size=sig["size"],
        is_little_endian=sig.get("little", True),
        is_signed=sig.get("signed", False),
        factor=sig.get("factor", 1),
        offset=sig.get("offset", 0),
        unit=sig.get("unit", ""),
        receivers=sig.get("receivers", []),
        multiplex="Multiplexor" if mux == "M" else mux,
        comment=sig.get("comment"),
    )
    for value, text in sig.get("values", {}).items():
        signal.add_values(int(value), text)
    return signal


def write(frames_file, out_file):
    with open(frames_file, encoding="utf-8") as f:
        described = json.load(f)
    db = canmatrix.CanMatrix()
    for node in described.get("nodes", []):
        db.add_ecu(canmatrix.Ecu(node))
    for name, table in described.get("value_tables", {}).items():
        db.add_value_table(name, {int(k): v for k, v in table.items()})
    for f in described["frames"]:
        frame = canmatrix.Frame(
            f["name"],
            arbitration_id=canmatrix.ArbitrationId(f["id"], extended=f.get("extended", False)),
            size=f["size"],
            transmitters=[f["transmitter"]] if f.get("transmitter") else [],
            cycle_time=f.get("cycle", 0),
            is_fd=f.get("fd", False),
            comment=f.get("comment", ""),
        )
        for s in f.get("signals", []):
            frame.add_signal(signal_of(s))
        db.add_frame(frame)
    with open(out_file, "wb") as out:
        canmatrix.formats.dump(db, out, "dbc")


def describe(dbc_file, out_file):
    db = canmatrix.formats.loadp_flat(dbc_file, import_type="dbc")
    lines = ["node %s" % ecu.name for ecu in db.ecus]
    for frame in db.frames:
        lines.append(
            "message %s id=0x%X extended=%d size=%d cycle=%s transmitters=%s"
            % (frame.name, frame.arbitration_id.id, frame.arbitration_id.extended, frame.size,
               frame.cycle_time, ",".join(frame.transmitters)))
        for signal in frame.signals:
            lines.append(
                "signal %s start=%d size=%d little=%d signed=%d receivers=%s comment=%s"
                % (signal.name, signal.get_startbit(bit_numbering=1), signal.size, signal.is_little_endian,
                   signal.is_signed, ",".join(signal.receivers), signal.comment or ""))
    with open(out_file, "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    if len(sys.argv) != 4 or sys.argv[1] not in ("write", "describe"):
        sys.exit(__doc__)
    (write if sys.argv[1] == "write" else describe)(sys.argv[2], sys.argv[3])
