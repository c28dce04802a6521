// The array map window against a bare table of the same cells, on the offscreen
// platform: each opening shows the window, paints it whole and hides it again.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QStandardItemModel>
#include <QTableView>

#include <memory>
#include <string>
#include <vector>

#include "frames/U_Rec_Info.h"
#include "frames/U_Sen_Info.h"
#include "map/UArrayMap.h"
#include "support/device_project.h"
#include "support/recording_messages.h"

namespace {

using velmora::testing::Attributes;

constexpr int kInputBytes = 500;
constexpr int kOutputBytes = 496;
constexpr int kColumns = 16;

// 62 receive and 62 send frames of 8 bytes filling both arrays, as a large real
// configuration does.
struct FullProject {
    velmora::testing::DeviceProject project;
    FullProject() {
        project.workspace.ProjectName = "Test";
        project.write("ParGen.xml",
                      velmora::testing::parGenXml({{"Eth_NumByte_IN", std::to_string(kInputBytes)},
                                                   {"Eth_NumByte_OUT", std::to_string(kOutputBytes)}}));
        std::vector<Attributes> receive, send, rows;
        for (int i = 0; i < 62; ++i) {
            const std::string id = std::to_string(0x180 + i);
            receive.push_back({{"Cob_Id", id},
                               {"Type", "2.0A (11 bits)"},
                               {"Dimension", "8"},
                               {"TimeOut", "100"},
                               {"Mnemonic", "Frame " + id}});
            send.push_back({{"Cob_Id", id},
                            {"Type", "2.0A (11 bits)"},
                            {"Dimension", "8"},
                            {"Send_Type", "On Timer"},
                            {"Timer_Send", "100"},
                            {"Mnemonic", "Frame " + id}});
            std::vector<std::string> positions;
            for (int k = 0; k < 8; ++k)
                positions.push_back(std::to_string(i * 8 + k));
            rows.push_back(velmora::testing::mapRow(positions));
        }
        project.write("Receive_Frame.xml", velmora::testing::receiveFramesXml(receive));
        project.write("Receive_Info.xml", velmora::testing::receiveInfoXml(rows));
        project.write("Send_Frame.xml", velmora::testing::sendFramesXml(send));
        project.write("Send_Info.xml", velmora::testing::sendInfoXml(rows));
    }
};

// Opening the window: the project files read, the map built, both grids, the legend
// and the list filled, the window painted.
void BM_ArrayMapWindowOpen(benchmark::State& state) {
    FullProject full;
    velmora::TextTable texts;
    texts.Set_Default_Texts();
    velmora::testing::RecordingMessages messages;
    velmora::AppContext context{full.project.workspace, texts, messages};
    velmora::TF_Rec_Info receiveMap(context);
    velmora::TF_Sen_Info sendMap(context);
    velmora::TFArrayMap window(context, &receiveMap, &sendMap);
    for (auto _ : state) {
        window.show();
        benchmark::DoNotOptimize(window.grab());
        window.hide();
    }
}
BENCHMARK(BM_ArrayMapWindowOpen)->Unit(benchmark::kMillisecond);

// A bare table view of the same cells: texts and colours of the input array's 500 bytes
// in a standard model, shown and painted.
void BM_BareTableOfTheSameCells(benchmark::State& state) {
    QTableView view;
    view.resize(1120, 660);
    for (auto _ : state) {
        QStandardItemModel model(kInputBytes / kColumns + 1, kColumns);
        for (int position = 0; position < kInputBytes; ++position) {
            auto* item =
                new QStandardItem(QStringLiteral("%1.%2").arg(position / 8 + 1).arg(position % 8 + 1));
            item->setBackground(QColor::fromHsv(position * 37 % 360, 70, 240));
            model.setItem(position / kColumns, position % kColumns, item);
        }
        view.setModel(&model);
        view.show();
        benchmark::DoNotOptimize(view.grab());
        view.hide();
        view.setModel(nullptr);
    }
}
BENCHMARK(BM_BareTableOfTheSameCells)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
