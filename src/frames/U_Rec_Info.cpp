/*
 * Gives the receive byte map its check: OK goes on only when findDoubleUse reports no position
 * used twice, otherwise its message is shown.
 */
#include "frames/U_Rec_Info.h"

namespace velmora {

TF_Rec_Info::TF_Rec_Info(AppContext& context, QWidget* parent)
    : ByteMapDialog(context, kReceiveByteMap, "TF_Rec_Info", parent) {}

bool TF_Rec_Info::Controlla_dati() {
    const std::optional<std::string> doubleUse = findDoubleUse(map_, context_.texts);
    if (!doubleUse)
        return true;
    context_.messages.error(QString::fromStdString(*doubleUse));
    return false;
}

}  // namespace velmora
