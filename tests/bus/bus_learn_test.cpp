/*
 * Tests learnReceiveFrames, which proposes receive-list rows from a traffic summary, and
 * appendLearnedFrames, which adds them to Receive_Frame.xml. Learning takes the most common length
 * as Dimension, sets TimeOut from the median gap times a factor, and may take a name from a DBC
 * database. Identifiers already listed, or unusable because of remote, FD or empty frames, come
 * back as notes. Appending goes through the list's own writer and check, and writes nothing when
 * it refuses.
 */
#include "bus/bus_learn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/file_io.h"
#include "frames/frame_lists.h"
#include "support/bus_logs.h"
#include "support/device_project.h"
#include "support/english_texts.h"

namespace velmora {
namespace {

using testing::englishTexts;
using testing::Frame;

// Same folding as in the check tests: the learner sees only the summary report.
BusSummaryReport trafficOf(const std::vector<BusFrame>& frames) {
    BusSummary summary;
    for (const BusFrame& frame : frames)
        summary.add(frame);
    return summary.report({});
}

// Flattens each row to Cob_Id|Type|Dimension|TimeOut|Mnemonic, one line per row.
std::string rowsText(const std::vector<ReceiveFrame>& frames) {
    std::string text;
    for (const ReceiveFrame& frame : frames)
        text += frame.Cob_Id + "|" + frame.Type + "|" + frame.Dimension + "|" + frame.TimeOut + "|" +
                frame.Mnemonic + "\n";
    return text;
}

// The 11-bit rows come first. For 0x1A5 the median of 10 ms times the default factor gives TimeOut
// 30. 0x18FEF100 ties lengths 4 and 5, so the longer wins. 0x7, seen once, gets TimeOut 0 and no
// name, because the database's 0x1A5 is 11-bit while the traffic's 0x1A5 is 29-bit.
TEST(BusLearn, RowsAsTheUserWouldTypeThem) {
    DbcDatabase database;
    DbcMessage engine;
    engine.rawId = 0x80000000 | 0x18FEF100;
    engine.name = "EngineSpeed";
    DbcMessage sameNumber11;
    sameNumber11.rawId = 0x1A5;
    sameNumber11.name = "Other";
    database.messages = {sameNumber11, engine};
    LearnOptions options;
    options.database = &database;
    const LearnedFrames learned =
        learnReceiveFrames(trafficOf({
                               // 0x1A5 of 29 bits: lengths 8, 8, 6; gaps 10 ms and 10.0004 ms: median 10 ms.
                               Frame(0, 0x1A5).extended().counting(8),
                               Frame(10000, 0x1A5).extended().counting(8),
                               Frame(20004, 0x1A5).extended().counting(6),
                               // 0x18FEF100: lengths 4 and 5 twice each (the longer wins); median 3.3334 ms.
                               Frame(0, 0x18FEF100).extended().counting(4),
                               Frame(3334, 0x18FEF100).extended().counting(5),
                               Frame(6668, 0x18FEF100).extended().counting(4),
                               Frame(10002, 0x18FEF100).extended().counting(5),
                               // 0x7 seen once.
                               Frame(5, 0x7).counting(1),
                           }),
                           {}, options, englishTexts());
    EXPECT_EQ(rowsText(learned.frames),
              "0x7|2.0A (11 bits)|1|0|\n"
              "0x1A5|2.0B (29 bits)|8|30|\n"
              "0x18FEF100|2.0B (29 bits)|5|11|EngineSpeed\n")
        << "11 bits first; 3 × 3.3334 ms = 10.0002 ms rounds up to 11; a name only of the same format";
    EXPECT_TRUE(learned.notes.empty());
}

TEST(BusLearn, TheFactorMultipliesTheMedianPeriodAndTheListsLargestTimeBoundsIt) {
    // With factor 10, 0x10's 1.5 ms gap gives 15. 0x11's gap of 4000000 ms times 10 would be
    // 40000000, but it is capped at 10000000.
    LearnOptions options;
    options.timeoutFactor = 10;
    const LearnedFrames learned =
        learnReceiveFrames(trafficOf({Frame(0, 0x10).counting(1), Frame(1500, 0x10).counting(1),
                                      Frame(0, 0x11).counting(1), Frame(4000000000, 0x11).counting(1)}),
                           {}, options, englishTexts());
    ASSERT_EQ(learned.frames.size(), 2u);
    EXPECT_EQ(learned.frames[0].TimeOut, "15");
    EXPECT_EQ(learned.frames[1].TimeOut, "10000000");
}

TEST(BusLearn, LearnsOnlyWhatTheListLacksAndTellsWhatItPassesOver) {
    // The second row's Cob_Id "18" is read as decimal, so it covers 0x12 with 29 bits; only 0x10
    // with 29 bits remains to learn.
    const std::vector<ReceiveFrame> existing{{"0x10", "2.0A (11 bits)", "8", "0", ""},
                                             {"18", "2.0B (29 bits)", "8", "0", ""}};
    const LearnedFrames learned = learnReceiveFrames(
        trafficOf({Frame(0, 0x10).counting(8), Frame(0, 0x10).extended().counting(8),
                   Frame(0, 0x12).extended().counting(8), Frame(0, 0x20).remote(8),
                   Frame(0, 0x21).fd().counting(8), Frame(0, 0x22), testing::errorFrameOn(0, 0)}),
        existing, {}, englishTexts());
    EXPECT_EQ(rowsText(learned.frames), "0x10|2.0B (29 bits)|8|0|\n")
        << "0x10 is listed with 11 bits only; 18 is 0x12 with 29 bits";
    EXPECT_EQ(learned.notes,
              (std::vector<std::string>{
                  "COB ID 0x20 (11 bits) is not learned: the bus carries it only as remote or CAN FD frames",
                  "COB ID 0x21 (11 bits) is not learned: the bus carries it only as remote or CAN FD frames",
                  "COB ID 0x22 (11 bits) is not learned: its frames carry no data bytes"}));
}

TEST(BusLearn, NamedIdentifiersOnlyAndThoseTheBusDoesNotCarry) {
    LearnOptions options;
    // "0x10" names both formats, 0x80000020 names only the 29-bit 0x20, 0x30 is already listed and
    // 0x40 is not on the bus. 0x50 is on the bus but not named, so it is not learned.
    for (const char* text : {"0x10", "0x80000020", "0x30", "0x40"})
        options.identifiers.push_back(*learnIdentifierOf(text));
    const LearnedFrames learned =
        learnReceiveFrames(trafficOf({Frame(0, 0x10).counting(1), Frame(0, 0x10).extended().counting(2),
                                      Frame(0, 0x20).counting(3), Frame(0, 0x20).extended().counting(4),
                                      Frame(0, 0x30).counting(5), Frame(0, 0x50).counting(6)}),
                           {{"0x30", "2.0A (11 bits)", "5", "0", ""}}, options, englishTexts());
    EXPECT_EQ(rowsText(learned.frames),
              "0x10|2.0A (11 bits)|1|0|\n"
              "0x10|2.0B (29 bits)|2|0|\n"
              "0x20|2.0B (29 bits)|4|0|\n")
        << "an identifier without the extended flag names both formats";
    EXPECT_EQ(learned.notes,
              (std::vector<std::string>{"COB ID 0x30 (11 bits) is already in the receive list"}));
    // A named identifier the bus never carries is returned in missing, as the text the user typed.
    EXPECT_EQ(learned.missing, (std::vector<std::string>{"0x40"}));
}

TEST(BusLearn, IdentifiersOfACommandLine) {
    struct Case {
        const char* text;
        bool valid;
        std::uint32_t identifier;
        std::optional<bool> extended;
    };
    // Values up to 0x7FF leave the format open, 0x800 forces 29 bits, and bit 31 marks extended
    // and is stripped. Values above 0x1FFFFFFF, negative numbers and words are rejected, while
    // decimal text is accepted.
    for (const Case& c : std::vector<Case>{{"0x7FF", true, 0x7FF, std::nullopt},
                                           {"2047", true, 0x7FF, std::nullopt},
                                           {"0x800", true, 0x800, true},
                                           {"0x80000001", true, 1, true},
                                           {"0x1FFFFFFF", true, 0x1FFFFFFF, true},
                                           {"0x20000000", false, 0, std::nullopt},
                                           {"-1", false, 0, std::nullopt},
                                           {"ten", false, 0, std::nullopt}}) {
        const std::optional<LearnIdentifier> parsed = learnIdentifierOf(c.text);
        ASSERT_EQ(parsed.has_value(), c.valid) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->identifier, c.identifier) << c.text;
            EXPECT_EQ(parsed->extended, c.extended) << c.text;
        }
    }
}

// ---- Appending to the receive list ------------------------------------------------------

class AppendLearned : public ::testing::Test {
protected:
    void SetUp() override {
        // Every test starts from a list with one row, so learned rows begin at row 2.
        project.write("Receive_Frame.xml",
                      testing::receiveFramesXml({testing::receiveFrame("0x1", "2.0A (11 bits)", "8", "0")}));
    }
    // Reads the raw file, so a refused append can be shown to have left every byte unchanged.
    std::string listText() const { return readWholeFile(project.files().receiveFrames); }
    // Builds count 11-bit rows whose Cob_Id is "0x" followed by the decimal 100 + i, giving
    // "0x100", "0x101" and so on.
    static std::vector<ReceiveFrame> learned(std::size_t count) {
        std::vector<ReceiveFrame> frames;
        for (std::size_t i = 0; i < count; ++i)
            frames.push_back({"0x" + std::to_string(100 + i), "2.0A (11 bits)", "8", "30", ""});
        return frames;
    }

    testing::DeviceProject project;
};

TEST_F(AppendLearned, AppendsBehindTheRowsThroughTheListsWriter) {
    const FrameListAppend added =
        appendLearnedFrames(project.files().receiveFrames, learned(2), englishTexts());
    ASSERT_FALSE(added.refusal) << *added.refusal;
    EXPECT_EQ(added.firstRow, 2u);
    EXPECT_EQ(readReceiveFramesRequiringList(project.files().receiveFrames).size(), 3u);
    EXPECT_EQ(added.rows[1], (std::vector<std::string>{"0x101", "2.0A (11 bits)", "8", "30", ""}));
}

TEST_F(AppendLearned, RefusesBeyondTheListsRowsAndWritesNothing) {
    const std::string before = listText();
    // With one row already present, 500 new rows exceed the room left, and the message reports
    // 499.
    const FrameListAppend added =
        appendLearnedFrames(project.files().receiveFrames, learned(500), englishTexts());
    ASSERT_TRUE(added.refusal);
    EXPECT_EQ(*added.refusal, "Too many frames to learn: 500. Only 499 fit in the receive list.");
    EXPECT_EQ(listText(), before);
}

TEST_F(AppendLearned, RefusesWhatTheListsCheckRefusesAndWritesNothing) {
    const std::string before = listText();
    std::vector<ReceiveFrame> frames = learned(1);
    // The row keeps its 11-bit Type, so the list's check refuses it and names row 2, the row it
    // would have taken.
    frames[0].Cob_Id = "0x800";  // beyond 11 bits
    const FrameListAppend added = appendLearnedFrames(project.files().receiveFrames, frames, englishTexts());
    ASSERT_TRUE(added.refusal);
    EXPECT_NE(added.refusal->find("row 2"), std::string::npos) << *added.refusal;
    EXPECT_EQ(listText(), before);
}

}  // namespace
}  // namespace velmora
