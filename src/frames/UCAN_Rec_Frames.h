#pragma once
#include "frames/frame_list_dialog_qt.h"

namespace velmora {

// The frames the converter receives from the CAN bus (Receive_Frame.xml): Cob-ID,
// type, dimension, time-out and mnemonic of up to 500 frames.
class TFCAN_Rec_Frames : public FrameListDialog {
    Q_OBJECT
public:
    explicit TFCAN_Rec_Frames(AppContext& context, QWidget* parent = nullptr);

protected:
    FrameRows readFileRows(std::vector<FileProblem>& problems) const override;
    std::optional<std::string> checkRows(const FrameRows& rows) const override;
    void saveRows(const FrameRows& rows) const override;
    std::filesystem::path listFile() const override { return context_.workspace.ReceiveFrameFile; }
    FrameListSide importSide() const override { return FrameListSide::Receive; }
};

}  // namespace velmora
