#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/xml_file.h"
#include "frames/frame_lists.h"
#include "frames/row_operations.h"
#include "language/text_table.h"

namespace {

std::vector<velmora::SendFrame> fullList() {
    std::vector<velmora::SendFrame> frames;
    for (int i = 0; i < velmora::kMaxFrameRows; ++i)
        frames.push_back({"0x" + std::to_string(100 + i), "2.0A (11 bits)", "8", "On Timer", "100",
                          "Frame " + std::to_string(i)});
    return frames;
}

// What OK costs on a full table: the check, then the document built and serialised.
void BM_CheckAndWriteFullSendList(benchmark::State& state) {
    velmora::TextTable texts;
    texts.Set_Default_Texts();
    const std::vector<velmora::SendFrame> frames = fullList();
    for (auto _ : state) {
        benchmark::DoNotOptimize(velmora::controllo_dati(frames, texts));
        pugi::xml_document document;
        velmora::buildSendFramesDocument(document, frames);
        benchmark::DoNotOptimize(velmora::xmlToString(document));
    }
}
BENCHMARK(BM_CheckAndWriteFullSendList);

// What showing a dialog costs on the logic side: parsing and reading a full list.
void BM_ReadFullSendList(benchmark::State& state) {
    pugi::xml_document written;
    velmora::buildSendFramesDocument(written, fullList());
    const std::string text = velmora::xmlToString(written);
    for (auto _ : state) {
        pugi::xml_document document;
        velmora::loadXmlText(document, text, "Send_Frame.xml");
        benchmark::DoNotOptimize(velmora::sendFramesOfDocument(document));
    }
}
BENCHMARK(BM_ReadFullSendList);

// Insert at the first row of a full 501 x 7 table moves every row.
void BM_InsertAtFirstRowOfFullTable(benchmark::State& state) {
    velmora::MemoryGrid grid(501, 7);
    for (int row = 1; row < 501; ++row)
        for (int column = 1; column < 7; ++column)
            grid.setCell(column, row, "cell text");
    for (auto _ : state)
        velmora::Insert_Grid_Row(1, grid);
}
BENCHMARK(BM_InsertAtFirstRowOfFullTable);

}  // namespace

BENCHMARK_MAIN();
