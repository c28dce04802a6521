/*
 * Connects the shared frame list dialog to the send frame list. It reads rows from the list file
 * with its problems, and converts them to send frames both for the controllo_dati check and for
 * saving back to that file.
 */
#include "frames/UCAN_Send_Frame.h"

#include "frames/project_files.h"

namespace velmora {
namespace {

std::vector<FrameColumn> sendColumns() {
    const QStringList types{QString::fromLatin1(kType11Bit), QString::fromLatin1(kType29Bit)};
    const QStringList sendTypes{QString::fromLatin1(kSendOnDataChange), QString::fromLatin1(kSendOnTimer)};
    // Six columns. The second carries the two frame type texts and the fourth the two send-type
    // texts; the others carry none.
    return {{110, {}}, {85, types}, {71, {}}, {106, sendTypes}, {85, {}}, {210, {}}};
}

}  // namespace

TFCAN_Send_Frame::TFCAN_Send_Frame(AppContext& context, QWidget* parent)
    : FrameListDialog(context, "TFCAN_Send_Frame", frame_list_text::kSend, 64, sendColumns(), parent) {}

FrameRows TFCAN_Send_Frame::readFileRows(std::vector<FileProblem>& problems) const {
    return rowsOf(readSendFramesAndProblems(listFile()), problems);
}

std::optional<std::string> TFCAN_Send_Frame::checkRows(const FrameRows& rows) const {
    return velmora::controllo_dati(sendFramesOfRows(rows), context_.texts);
}

void TFCAN_Send_Frame::saveRows(const FrameRows& rows) const {
    saveSendFrames(listFile(), sendFramesOfRows(rows));
}

}  // namespace velmora
