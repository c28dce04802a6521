#pragma once
#include "frames/frame_list_dialog_qt.h"

namespace velmora {

// The frames the converter sends on the CAN bus (Send_Frame.xml): Cob-ID, type,
// dimension, send type, timer and mnemonic of up to 500 frames.
class TFCAN_Send_Frame : public FrameListDialog {
    Q_OBJECT
public:
    explicit TFCAN_Send_Frame(AppContext& context, QWidget* parent = nullptr);

protected:
    FrameRows readFileRows(std::vector<FileProblem>& problems) const override;
    std::optional<std::string> checkRows(const FrameRows& rows) const override;
    void saveRows(const FrameRows& rows) const override;
    std::filesystem::path listFile() const override { return context_.workspace.SendFrameFile; }
    FrameListSide importSide() const override { return FrameListSide::Send; }
};

}  // namespace velmora
