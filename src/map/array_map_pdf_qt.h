#pragma once
#include <QString>

#include "map/array_map.h"

class QIODevice;

namespace velmora {

class TextTable;

// The printable page for the PLC programmer: both grids, the legend of their frames,
// the table of every use and what is unmapped or wrong. `configuration` names it.
// Pages of A4; returns the number of pages written.
int writeArrayMapPdf(QIODevice& device, const ArrayMap& map, const TextTable& texts,
                     const QString& configuration);

}  // namespace velmora
