/*
 * The send byte map: the shared window, with the send kind.
 */
#include "frames/U_Sen_Info.h"

namespace velmora {

TF_Sen_Info::TF_Sen_Info(AppContext& context, QWidget* parent)
    : ByteMapDialog(context, kSendByteMap, "TF_Sen_Info", parent) {}

}  // namespace velmora
