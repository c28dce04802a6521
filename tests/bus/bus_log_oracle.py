#!/usr/bin/env python3
"""An independent reader and writer of bus logs for the tests: Debian's python3-can.

  bus_log_oracle.py write FORMAT FRAMES.json OUT [OPTION=VALUE...]
      writes the frames with python-can's writer of FORMAT (candump, asc, trc, csv,
      blf); options: trc_version=1.0|2.1, blf_compression=LEVEL, blf_container=BYTES
  bus_log_oracle.py read FORMAT IN OUT.txt
      writes what python-can's reader of FORMAT reads in IN, one line per message:
      micros id extended remote error fd brs esi dlc channel data
      (micros: the time rounded to whole microseconds; channel: "-" for none, "s:NAME"
      for a name, "n:NUMBER" for a number; data in hex, "-" when empty); exits 3 with
      python-can's error on standard error when it refuses the file.

FRAMES.json: [{"time": "seconds as text", "id", "extended", "remote", "error", "fd",
              "brs", "esi", "dlc", "data": "hex", "channel": number, name or null}]
"""
import json
import logging
import sys
from decimal import Decimal, ROUND_HALF_UP

import can
from can.io.trc import TRCFileVersion

logging.disable(logging.CRITICAL)

READERS = {
    "candump": can.CanutilsLogReader,
    "asc": can.ASCReader,
    "trc": can.TRCReader,
    "csv": can.CSVReader,
    "blf": can.BLFReader,
}


def message_of(f):
    return can.Message(
        timestamp=float(f["time"]),
        arbitration_id=f.get("id", 0),
        is_extended_id=f.get("extended", False),
        is_remote_frame=f.get("remote", False),
        is_error_frame=f.get("error", False),
        is_fd=f.get("fd", False),
        bitrate_switch=f.get("brs", False),
        error_state_indicator=f.get("esi", False),
        dlc=f.get("dlc"),
        data=bytes.fromhex(f.get("data", "")),
        channel=f.get("channel"),
        check=False,
    )


def writer_of(fmt, out, options):
    if fmt == "candump":
        return can.CanutilsLogWriter(out)
    if fmt == "asc":
        return can.ASCWriter(out)
    if fmt == "csv":
        return can.CSVWriter(out)
    if fmt == "trc":
        writer = can.TRCWriter(out)
        if options.get("trc_version") == "1.0":
            writer.file_version = TRCFileVersion.V1_0
        return writer
    if fmt == "blf":
        kwargs = {"compression_level": int(options.get("blf_compression", "-1"))}
        if "blf_container" in options:
            kwargs["max_container_size"] = int(options["blf_container"])
        return can.BLFWriter(out, **kwargs)
    raise SystemExit("unknown format " + fmt)


def write(fmt, frames_file, out, options):
    with open(frames_file, encoding="utf-8") as f:
        frames = json.load(f)
    writer = writer_of(fmt, out, options)
    for frame in frames:
        writer.on_message_received(message_of(frame))
    writer.stop()


def channel_text(channel):
    if channel is None:
        return "-"
    if isinstance(channel, int):
        return "n:%d" % channel
    return "s:%s" % channel


def line_of(msg):
    micros = (Decimal(repr(msg.timestamp)) * 1000000).quantize(Decimal(1), rounding=ROUND_HALF_UP)
    data = bytes(msg.data or b"").hex().upper() or "-"
    return "%d %d %d %d %d %d %d %d %d %s %s" % (
        micros, msg.arbitration_id, msg.is_extended_id, msg.is_remote_frame, msg.is_error_frame,
        msg.is_fd, msg.bitrate_switch, msg.error_state_indicator, msg.dlc, channel_text(msg.channel), data)


def read(fmt, in_file, out):
    try:
        lines = [line_of(msg) for msg in READERS[fmt](in_file)]
    except Exception as error:  # python-can refuses the file: say how
        sys.stderr.write("%s: %s\n" % (type(error).__name__, error))
        sys.exit(3)
    with open(out, "w", encoding="utf-8") as f:
        f.write("".join(line + "\n" for line in lines))


def main(argv):
    if len(argv) >= 5 and argv[1] == "write":
        write(argv[2], argv[3], argv[4], dict(option.split("=", 1) for option in argv[5:]))
    elif len(argv) == 5 and argv[1] == "read":
        read(argv[2], argv[3], argv[4])
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
