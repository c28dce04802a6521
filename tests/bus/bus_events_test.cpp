/*
 * Tests the CSV export of bus events and the names of the event kinds.
 */
#include "bus/bus_events.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string_view>
#include <vector>

namespace velmora {
namespace {

TEST(BusEvents, CsvHasOneLinePerEventWithTimeIdentifierKindAndDetail) {
    // When the third field is false, the cob_id column stays empty, as for Connected and Lost.
    const std::vector<BusEvent> events = {
        {1000500000, BusEventKind::Connected, false, 0, false, "can0"},
        {1000512345, BusEventKind::TimeOut, true, 0x182, false, "receive row 2"},
        {1000600000, BusEventKind::Unknown, true, 0x18FF0010, true, ""},
        {1000700000, BusEventKind::Lost, false, 0, false, "The remote host closed the connection; \"tcp\""},
        {1000400000, BusEventKind::BusError, true, 0x80, false, "line 1\nline 2"},
    };
    // Times are relative to the given start and are written to six decimals, so 1000512345 −
    // 1000500000 gives 0.012345 and an earlier event gives −0.100000. A detail holding a
    // semicolon, a quote or a newline is quoted, with inner quotes doubled.
    EXPECT_EQ(busEventsCsv(events, 1000500000),
              "time_s;cob_id;event;detail\n"
              "0.000000;;connected;can0\n"
              "0.012345;0x182;timeout;receive row 2\n"
              "0.100000;0x18FF0010;unknown;\n"
              "0.200000;;lost;\"The remote host closed the connection; \"\"tcp\"\"\"\n"
              "-0.100000;0x80;bus_error;\"line 1\nline 2\"\n");
}

TEST(BusEvents, EveryKindHasItsOwnName) {
    const BusEventKind kinds[] = {
        BusEventKind::TimeOut,      BusEventKind::Recovered, BusEventKind::LengthDiffers,
        BusEventKind::Unknown,      BusEventKind::BusError,  BusEventKind::Connected,
        BusEventKind::Disconnected, BusEventKind::Lost,      BusEventKind::LogEnd};
    // The set's size equals the number of kinds only if no two kinds share a name.
    std::set<std::string_view> names;
    for (const BusEventKind kind : kinds) {
        EXPECT_FALSE(busEventName(kind).empty());
        names.insert(busEventName(kind));
    }
    EXPECT_EQ(names.size(), std::size(kinds));
}

}  // namespace
}  // namespace velmora
