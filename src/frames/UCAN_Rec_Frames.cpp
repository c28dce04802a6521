/*
 * Connects the shared frame list dialog to the receive frame list. It reads rows from the list
 * file together with its problems, and checks rows through controllo_dati after turning them into
 * receive frames. It saves rows back to the same file.
 */
#include "frames/UCAN_Rec_Frames.h"

#include "frames/project_files.h"

namespace velmora {
namespace {

std::vector<FrameColumn> receiveColumns() {
    const QStringList types{QString::fromLatin1(kType11Bit), QString::fromLatin1(kType29Bit)};
    // Five columns. Only the second carries a list of texts, the two frame type texts.
    return {{110, {}}, {85, types}, {75, {}}, {85, {}}, {310, {}}};
}

}  // namespace

TFCAN_Rec_Frames::TFCAN_Rec_Frames(AppContext& context, QWidget* parent)
    : FrameListDialog(context, "TFCAN_Rec_Frames", frame_list_text::kReceive, 64, receiveColumns(), parent) {}

FrameRows TFCAN_Rec_Frames::readFileRows(std::vector<FileProblem>& problems) const {
    return rowsOf(readReceiveFramesAndProblems(listFile()), problems);
}

std::optional<std::string> TFCAN_Rec_Frames::checkRows(const FrameRows& rows) const {
    return velmora::controllo_dati(receiveFramesOfRows(rows), context_.texts);
}

void TFCAN_Rec_Frames::saveRows(const FrameRows& rows) const {
    saveReceiveFrames(listFile(), receiveFramesOfRows(rows));
}

}  // namespace velmora
