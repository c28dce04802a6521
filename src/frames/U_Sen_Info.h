#pragma once
#include "frames/byte_map_dialog_qt.h"

namespace velmora {

// The send byte map: which byte of the EtherNet/IP output array feeds each data byte
// of each sent frame (Send_Info.xml). Several data bytes may read the same output
// byte, so OK saves without a check.
class TF_Sen_Info : public ByteMapDialog {
    Q_OBJECT
public:
    explicit TF_Sen_Info(AppContext& context, QWidget* parent = nullptr);
};

}  // namespace velmora
