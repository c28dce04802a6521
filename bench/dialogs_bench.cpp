// Opening the frame lists with 500 frames and the byte maps with 1024 frames, to their
// first paint, beside the floor: a bare QTableView over a plain model of the same
// texts, shown as a window of the dialog's size (for the byte maps both the Cob-IDs
// the list shows and the whole rows of the map). "Open" creates the dialog and shows
// it; "Reopen" shows a dialog made earlier (it reloads its files at every showing).
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QEvent>
#include <QPushButton>
#include <QTableView>
#include <memory>
#include <string>
#include <vector>

#include "frames/UCAN_Rec_Frames.h"
#include "frames/UCAN_Send_Frame.h"
#include "frames/U_Rec_Info.h"
#include "frames/U_Sen_Info.h"
#include "instruction_counter.h"
#include "ratio_reporter.h"
#include "support/device_project.h"
#include "support/recording_messages.h"

namespace {

using namespace velmora;
using namespace velmora::testing;
using velmora::bench::InstructionCounter;

constexpr int kListFrames = 500;
constexpr int kMapFrames = 1024;
const QSize kFrameListSize{759, 337};
const QSize kByteMapSize{654, 508};

// A configuration folder with every file a dialog reads, the built-in texts and a
// recorder in place of message boxes.
struct Project {
    DeviceProject folder;
    TextTable texts;
    RecordingMessages messages;
    AppContext context{folder.workspace, texts, messages};
    std::vector<std::vector<QString>> receiveRows;  // the texts a table shows
    std::vector<QString> cobIds;
    std::vector<std::vector<QString>> mapRows;  // Cob-ID and the eight positions

    explicit Project(int frames) {
        texts.Set_Default_Texts();
        std::vector<Attributes> receive;
        std::vector<Attributes> send;
        std::vector<Attributes> maps;
        for (int frame = 0; frame < frames; ++frame) {
            const std::string cobId = "0x" + std::to_string(100 + frame);
            Attributes row = receiveFrame(cobId, "2.0A (11 bits)", "8", "1000");
            row.back().second = "Frame " + std::to_string(frame);
            receive.push_back(row);
            send.push_back(sendFrame(cobId, "2.0B (29 bits)", "8", "On Timer", "250"));
            std::vector<std::string> positions;
            for (int k = 0; k < 8; ++k)
                positions.push_back(std::to_string((frame * 8 + k) % 496));
            maps.push_back(mapRow(positions));
            std::vector<QString>& mapCells = mapRows.emplace_back();
            mapCells.push_back(QString::fromStdString(cobId));
            for (const std::string& position : positions)
                mapCells.push_back(QString::fromStdString(position));
            std::vector<QString>& cells = receiveRows.emplace_back();
            for (const auto& [name, value] : row)
                cells.push_back(QString::fromStdString(value));
            cobIds.push_back(QString::fromStdString(cobId));
        }
        folder.write("ParGen.xml", parGenXml(referenceParGenKeys()));
        folder.write("Receive_Frame.xml", receiveFramesXml(receive));
        folder.write("Send_Frame.xml", sendFramesXml(send));
        folder.write("Receive_Info.xml", receiveInfoXml(maps));
        folder.write("Send_Info.xml", sendInfoXml(maps));
    }
};

Project& listProject() {
    static Project project(kListFrames);
    return project;
}

Project& mapProject() {
    static Project project(kMapFrames);
    return project;
}

// The least a table of texts needs: rows of strings, a number column in front.
class PlainModel : public QAbstractTableModel {
public:
    explicit PlainModel(std::vector<std::vector<QString>> rows) : rows_(std::move(rows)) {}
    int rowCount(const QModelIndex& = {}) const override { return static_cast<int>(rows_.size()); }
    int columnCount(const QModelIndex& = {}) const override {
        return rows_.empty() ? 0 : static_cast<int>(rows_.front().size()) + 1;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole)
            return {};
        if (index.column() == 0)
            return index.row() + 1;
        return rows_[static_cast<std::size_t>(index.row())][static_cast<std::size_t>(index.column() - 1)];
    }

private:
    std::vector<std::vector<QString>> rows_;
};

class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// Shows a window and returns once it has been painted the first time: the whole
// window paints in the one pass that delivers its own first paint event.
void showAndWaitForPaint(QWidget* window) {
    PaintWatch watch;
    window->installEventFilter(&watch);
    window->show();
    while (!watch.painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    window->removeEventFilter(&watch);
}

void settle() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Once before measuring, as in a program that has shown windows before: what Qt sets
// up for the first window of its kind is not counted.
void warmUp(QWidget& window) {
    showAndWaitForPaint(&window);
    window.hide();
    settle();
}

// The timed part of an opening, apart so that valgrind --tool=callgrind can count
// it by itself (--toggle-collect='*openBareOnce*', '*openDialogOnce*', '*showOnce*').
[[gnu::noinline]] std::unique_ptr<QTableView> openBareOnce(const std::vector<std::vector<QString>>& rows,
                                                           QSize size, std::unique_ptr<PlainModel>& model) {
    auto view = std::make_unique<QTableView>();
    model = std::make_unique<PlainModel>(rows);
    view->setModel(model.get());
    view->resize(size);
    showAndWaitForPaint(view.get());
    return view;
}

template <class Dialog>
[[gnu::noinline]] std::unique_ptr<Dialog> openDialogOnce(Project& project) {
    auto dialog = std::make_unique<Dialog>(project.context);
    showAndWaitForPaint(dialog.get());
    return dialog;
}

[[gnu::noinline]] void showOnce(QWidget* dialog) {
    showAndWaitForPaint(dialog);
}

void openBareTable(benchmark::State& state, const std::vector<std::vector<QString>>& rows, QSize size) {
    {
        QTableView view;
        PlainModel model(rows);
        view.setModel(&model);
        view.resize(size);
        warmUp(view);
    }
    InstructionCounter instructions;
    for (auto _ : state) {
        instructions.start();
        std::unique_ptr<PlainModel> model;
        std::unique_ptr<QTableView> view = openBareOnce(rows, size, model);
        instructions.stop();
        state.PauseTiming();
        view.reset();
        model.reset();
        settle();
        state.ResumeTiming();
    }
    instructions.report(state);
}

void BM_BareTableView_500x5(benchmark::State& state) {
    openBareTable(state, listProject().receiveRows, kFrameListSize);
}
BENCHMARK(BM_BareTableView_500x5)->Unit(benchmark::kMillisecond);

void BM_BareTableView_1024x1(benchmark::State& state) {
    std::vector<std::vector<QString>> rows;
    for (const QString& cobId : mapProject().cobIds)
        rows.push_back({cobId});
    openBareTable(state, rows, kByteMapSize);
}
BENCHMARK(BM_BareTableView_1024x1)->Unit(benchmark::kMillisecond);

// The byte map's rows whole: each frame's Cob-ID and its eight positions.
void BM_BareTableView_1024x9(benchmark::State& state) {
    openBareTable(state, mapProject().mapRows, kByteMapSize);
}
BENCHMARK(BM_BareTableView_1024x9)->Unit(benchmark::kMillisecond);

// Creates the dialog and shows it, as an opening does when the dialog is made then.
template <class Dialog>
void openNew(benchmark::State& state, Project& project) {
    {
        Dialog dialog(project.context);
        warmUp(dialog);
    }
    InstructionCounter instructions;
    for (auto _ : state) {
        instructions.start();
        std::unique_ptr<Dialog> dialog = openDialogOnce<Dialog>(project);
        instructions.stop();
        state.PauseTiming();
        dialog.reset();
        settle();
        state.ResumeTiming();
    }
    instructions.report(state);
    if (!project.messages.shown.empty())
        state.SkipWithError(project.messages.shown.front().text.toStdString().c_str());
}

// Shows a dialog made before: each showing reloads the dialog's files.
template <class Dialog>
void reopen(benchmark::State& state, Project& project) {
    Dialog dialog(project.context);
    warmUp(dialog);
    InstructionCounter instructions;
    for (auto _ : state) {
        instructions.start();
        showOnce(&dialog);
        instructions.stop();
        state.PauseTiming();
        dialog.hide();
        settle();
        state.ResumeTiming();
    }
    instructions.report(state);
    if (!project.messages.shown.empty())
        state.SkipWithError(project.messages.shown.front().text.toStdString().c_str());
}

void BM_OpenReceiveFrameList(benchmark::State& state) {
    openNew<TFCAN_Rec_Frames>(state, listProject());
}
BENCHMARK(BM_OpenReceiveFrameList)->Unit(benchmark::kMillisecond);

void BM_ReopenReceiveFrameList(benchmark::State& state) {
    reopen<TFCAN_Rec_Frames>(state, listProject());
}
BENCHMARK(BM_ReopenReceiveFrameList)->Unit(benchmark::kMillisecond);

void BM_OpenSendFrameList(benchmark::State& state) {
    openNew<TFCAN_Send_Frame>(state, listProject());
}
BENCHMARK(BM_OpenSendFrameList)->Unit(benchmark::kMillisecond);

void BM_ReopenSendFrameList(benchmark::State& state) {
    reopen<TFCAN_Send_Frame>(state, listProject());
}
BENCHMARK(BM_ReopenSendFrameList)->Unit(benchmark::kMillisecond);

// OK on a full list: the check, the 500 rows saved durably, the dialog closed.
void BM_OkOnFullReceiveList(benchmark::State& state) {
    Project& project = listProject();
    TFCAN_Rec_Frames dialog(project.context);
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("Btn_OK"));
    for (auto _ : state) {
        state.PauseTiming();
        showAndWaitForPaint(&dialog);
        state.ResumeTiming();
        ok->click();
        state.PauseTiming();
        if (dialog.isVisible())
            state.SkipWithError("OK did not close the dialog");
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OkOnFullReceiveList)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenReceiveByteMap_1024(benchmark::State& state) {
    openNew<TF_Rec_Info>(state, mapProject());
}
BENCHMARK(BM_OpenReceiveByteMap_1024)->Unit(benchmark::kMillisecond);

void BM_ReopenReceiveByteMap_1024(benchmark::State& state) {
    reopen<TF_Rec_Info>(state, mapProject());
}
BENCHMARK(BM_ReopenReceiveByteMap_1024)->Unit(benchmark::kMillisecond);

void BM_OpenSendByteMap_1024(benchmark::State& state) {
    openNew<TF_Sen_Info>(state, mapProject());
}
BENCHMARK(BM_OpenSendByteMap_1024)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return velmora::bench::runWithRatios(argc, argv,
                                         {{"BM_OpenReceiveFrameList", "BM_BareTableView_500x5", 1.5},
                                          {"BM_ReopenReceiveFrameList", "BM_BareTableView_500x5", 1.5},
                                          {"BM_OpenSendFrameList", "BM_BareTableView_500x5", 1.5},
                                          {"BM_ReopenSendFrameList", "BM_BareTableView_500x5", 1.5},
                                          {"BM_OpenReceiveByteMap_1024", "BM_BareTableView_1024x1", 1.5},
                                          {"BM_ReopenReceiveByteMap_1024", "BM_BareTableView_1024x1", 1.5},
                                          {"BM_OpenSendByteMap_1024", "BM_BareTableView_1024x1", 1.5},
                                          {"BM_OpenReceiveByteMap_1024", "BM_BareTableView_1024x9", 1.5},
                                          {"BM_ReopenReceiveByteMap_1024", "BM_BareTableView_1024x9", 1.5},
                                          {"BM_OpenSendByteMap_1024", "BM_BareTableView_1024x9", 1.5}});
}
