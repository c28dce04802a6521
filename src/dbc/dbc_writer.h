#pragma once
#include <string>

#include "dbc/dbc_reader.h"

namespace velmora {

// A database as DBC text, in the section order the tools write: VERSION, NS_, BS_,
// BU_, VAL_TABLE_, BO_ with their SG_, BO_TX_BU_, CM_, the attributes the system uses
// (GenMsgCycleTime, VFrameFormat for CAN FD messages), VAL_, SIG_VALTYPE_. Names are
// written as they are: the caller gives names a DBC can hold (isDbcName).
std::string writeDbc(const DbcDatabase& database);

}  // namespace velmora
