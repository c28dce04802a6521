// What importing from a large CAN database costs: a DBC of 10,000 messages read, and
// the picker's model filled and shown with them; both together are meant to stay well
// under a second.
#include <benchmark/benchmark.h>

#include <string>

#include "dbc/dbc_reader.h"
#include "frames/dbc_import.h"
#include "language/text_table.h"

#ifdef VELMORA_BENCH_PICKER
#include "dbc/UDbc_Picker.h"
#endif

namespace {

constexpr int kMessages = 10000;

// A database as the tools write one: every message with four signals, a cycle time and a
// comment, one in seven with a 29-bit identifier, value descriptions on every tenth.
const std::string& largeDbc() {
    static const std::string text = [] {
        std::string dbc =
            "VERSION \"\"\n\nNS_ :\n\tCM_\n\tBA_DEF_\n\tBA_\n\tVAL_\n\nBS_:\n\nBU_: Engine Body Gateway\n\n";
        std::string tail =
            "BA_DEF_ BO_ \"GenMsgCycleTime\" INT 0 65535;\nBA_DEF_DEF_ \"GenMsgCycleTime\" 0;\n";
        for (int i = 0; i < kMessages; ++i) {
            const std::string id =
                std::to_string(i % 7 == 0 ? 0x80000000u + 0x18F00000u + i : 0x100u + i % 0x600);
            dbc += "BO_ " + id + " Message_" + std::to_string(i) + ": 8 Engine\n";
            for (int s = 0; s < 4; ++s)
                dbc += " SG_ Signal_" + std::to_string(s) + " : " + std::to_string(16 * s) +
                       "|16@1+ (0.1,-40) [-40|6513.5] \"degC\" Body,Gateway\n";
            dbc += "\n";
            tail += "CM_ BO_ " + id + " \"Message number " + std::to_string(i) + "\";\n";
            tail += "BA_ \"GenMsgCycleTime\" BO_ " + id + " " + std::to_string(10 * (1 + i % 100)) + ";\n";
            if (i % 10 == 0)
                tail += "VAL_ " + id + " Signal_0 0 \"Off\" 1 \"On\" 2 \"Error\" ;\n";
        }
        return dbc + tail;
    }();
    return text;
}

void BM_ReadTenThousandMessages(benchmark::State& state) {
    const std::string& text = largeDbc();
    for (auto _ : state)
        benchmark::DoNotOptimize(velmora::parseDbc(text, "bus.dbc"));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadTenThousandMessages)->Unit(benchmark::kMillisecond);

// The picker's logic for every message: the reason it cannot be imported, if any, and
// a filter typed over all of them.
void BM_ReasonsAndFilterOfTenThousandMessages(benchmark::State& state) {
    const velmora::DbcDatabase database = velmora::parseDbc(largeDbc(), "bus.dbc");
    velmora::TextTable texts;
    texts.Set_Default_Texts();
    for (auto _ : state) {
        std::size_t shown = 0;
        for (const velmora::DbcMessage& message : database.messages) {
            benchmark::DoNotOptimize(
                velmora::importRefusal(message, velmora::FrameListSide::Receive, 3, texts));
            shown += velmora::matchesFilter(message, "0x18f") ? 1 : 0;
        }
        benchmark::DoNotOptimize(shown);
    }
}
BENCHMARK(BM_ReasonsAndFilterOfTenThousandMessages)->Unit(benchmark::kMillisecond);

#ifdef VELMORA_BENCH_PICKER
// What opening the picker costs after the file is read: the model filled, and the rows
// a window shows asked for every column, then a filter typed.
void BM_ReadAndShowTenThousandMessagesInThePicker(benchmark::State& state) {
    velmora::TextTable texts;
    texts.Set_Default_Texts();
    for (auto _ : state) {
        const velmora::DbcDatabase database = velmora::parseDbc(largeDbc(), "bus.dbc");
        velmora::DbcPickerModel model(database, velmora::FrameListSide::Receive, texts);
        for (int row = 0; row < 30; ++row)
            for (int column = 0; column < model.columnCount(); ++column)
                benchmark::DoNotOptimize(model.data(model.index(row, column), Qt::DisplayRole));
        model.setFilter(QStringLiteral("Message_1"));
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_ReadAndShowTenThousandMessagesInThePicker)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
