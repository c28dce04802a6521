/*
 * Checks the DBC writer against the reader: a database built in code to reach many corners of the
 * format is written to text, parsed back and must compare equal. A second test pins the exact text
 * written for large whole numbers. On failure, each test prints the written text.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "dbc/dbc_reader.h"
#include "dbc/dbc_writer.h"

namespace velmora {
namespace {

// ---- Text that reads back as the same database ---------------------------------------------

DbcSignal signal(const std::string& name, std::uint32_t start, std::uint32_t length) {
    // Every field other than the name, start bit and length keeps its DbcSignal default, so each
    // signal below sets only what it exercises.
    DbcSignal s;
    s.name = name;
    s.startBit = start;
    s.length = length;
    return s;
}

DbcDatabase richDatabase() {
    DbcDatabase database;
    // The quotes here, and the backslashes and newline in the comment below, must be escaped on
    // writing and restored on reading.
    database.version = "2.1 \"beta\"";
    database.nodes = {"Engine", "Dash"};
    database.comment = "Bus of the \\test\\ bench\nsecond line";
    database.valueTables = {{"Gears", {{0, "Neutral"}, {-1, "Reverse"}}}};

    DbcMessage engine;
    engine.rawId = 0x181;
    engine.name = "EngineData";
    engine.length = 8;
    engine.transmitter = "Engine";
    // The transmitter also appears among the other transmitters, so the duplicate must survive the
    // round trip.
    engine.otherTransmitters = {"Engine", "Dash"};
    engine.comment = "\"quoted\"";
    // A cycle time with a fraction must come back exactly, not rounded to a whole number.
    engine.cycleTime = 12.5;
    DbcSignal speed = signal("Speed", 0, 16);
    speed.isSigned = true;
    speed.factor = 0.1;
    speed.offset = -5;
    speed.minimum = -3281.8;
    speed.maximum = 3271.7;
    speed.unit = "km/h";
    speed.receivers = {"Dash"};
    speed.comment = "speed";
    speed.values = {{0, "Stop"}, {1.5, "Half"}};
    DbcSignal mode = signal("Mode", 23, 8);
    mode.byteOrder = DbcByteOrder::BigEndian;
    mode.isMultiplexer = true;
    DbcSignal muxed = signal("Muxed", 24, 32);
    muxed.multiplexValue = 3;
    muxed.valueType = DbcValueType::Float;
    // A signal that is both multiplexed, shown for value 0, and a multiplexer itself.
    DbcSignal both = signal("Both", 56, 8);
    both.multiplexValue = 0;
    both.isMultiplexer = true;
    DbcSignal big = signal("Big", 0, 64);
    big.maximum = 1.8446744073709552e19;
    big.valueType = DbcValueType::Double;
    DbcSignal unbounded = signal("Unbounded", 0, 8);  // a range read from beyond a double's
    unbounded.minimum = -std::numeric_limits<double>::infinity();
    unbounded.maximum = std::numeric_limits<double>::infinity();
    engine.signalList = {speed, mode, muxed, both, big, unbounded};

    DbcMessage fd;
    fd.rawId = kDbcExtendedFlag | 0x18FF00E5;
    fd.name = "Fd";
    fd.length = 64;
    fd.canFd = true;
    // A value this large must be written in full for the reader to give back the same number.
    fd.cycleTime = 10000000;

    DbcMessage empty;
    empty.rawId = 0;
    empty.name = "Empty";
    database.messages = {engine, fd, empty};
    return database;
}

DbcDatabase withoutLines(DbcDatabase database) {
    // The reader records each message's source line, but the database built in code has none, so
    // the lines are cleared before the two are compared.
    for (DbcMessage& message : database.messages)
        message.line = 0;
    return database;
}

TEST(DbcWriter, WritesWhatTheReaderReadsBackTheSame) {
    const DbcDatabase database = richDatabase();
    const std::string text = writeDbc(database);
    EXPECT_EQ(withoutLines(parseDbc(text, "written.dbc")), database) << text;
}

TEST(DbcWriter, WritesWholeNumbersWithoutExponent) {
    DbcDatabase database;
    DbcMessage message;
    message.rawId = kDbcExtendedFlag | 0x1FFFFFFF;
    message.name = "Slow";
    message.length = 8;
    message.cycleTime = 10000000;
    database.messages = {message};
    const std::string text = writeDbc(database);
    // The raw id keeps its extended flag and is written as one decimal number, and a message
    // without a transmitter is written with Vector__XXX.
    EXPECT_NE(text.find("BO_ 2684354559 Slow: 8 Vector__XXX\n"), std::string::npos) << text;
    // Both the attribute definition's integer range and the message's value print 10000000 in
    // full, without an exponent.
    EXPECT_NE(text.find("BA_DEF_ BO_ \"GenMsgCycleTime\" INT 0 10000000;\n"), std::string::npos) << text;
    EXPECT_NE(text.find("BA_ \"GenMsgCycleTime\" BO_ 2684354559 10000000;\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace velmora
