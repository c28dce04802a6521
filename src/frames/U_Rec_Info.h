#pragma once
#include "frames/byte_map_dialog_qt.h"

namespace velmora {

// The receive byte map: where each data byte of each received frame lands in the
// EtherNet/IP input array (Receive_Info.xml). An input byte may be written by one
// CAN data byte only, so OK refuses a position used twice.
class TF_Rec_Info : public ByteMapDialog {
    Q_OBJECT
public:
    explicit TF_Rec_Info(AppContext& context, QWidget* parent = nullptr);

protected:
    // The dialog's data check under its fixed name Controlla_dati: no position used twice.
    bool Controlla_dati() override;
};

}  // namespace velmora
