// A DBC file of any bytes: the reader takes it, with warnings for what it skipped, or
// refuses it with a FileError, never otherwise; what it takes imports to rows the
// lists' check accepts and its warnings can be told, and writing it gives a text the
// reader takes back as the same database, without a warning.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_io.h"
#include "dbc/dbc_messages.h"
#include "dbc/dbc_reader.h"
#include "dbc/dbc_writer.h"
#include "frames/dbc_import.h"
#include "language/text_encoding.h"
#include "language/text_table.h"
#include "map/dbc_export.h"

namespace {

const velmora::TextTable& texts() {
    static const velmora::TextTable table = [] {
        velmora::TextTable t;
        t.Set_Default_Texts();
        return t;
    }();
    return table;
}

void importEveryMessage(const velmora::DbcDatabase& database) {
    std::vector<velmora::ReceiveFrame> receive;
    std::vector<velmora::SendFrame> send;
    for (const velmora::DbcMessage& message : database.messages) {
        for (const int factor : {velmora::kMinTimeoutFactor, velmora::kMaxTimeoutFactor})
            if (!velmora::importRefusal(message, velmora::FrameListSide::Receive, factor, texts()))
                receive.push_back(velmora::receiveFrameOf(message, factor));
        if (!velmora::importRefusal(message, velmora::FrameListSide::Send, 1, texts()))
            send.push_back(velmora::sendFrameOf(message));
        velmora::matchesFilter(message, message.name.substr(0, 3));
        velmora::cycleTimeText(message);
    }
    if (velmora::controllo_dati(receive, texts()) || velmora::controllo_dati(send, texts()))
        std::abort();
}

bool isIdentifier(const std::string& name) {
    if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_'))
        return false;
    for (const char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    return true;
}

// Long names may be any text, and a DBC names a message by its identifier and a signal
// by its name: only databases the format can tell apart are written back.
bool writable(const velmora::DbcDatabase& database) {
    std::set<std::uint32_t> ids;
    for (const velmora::DbcMessage& message : database.messages) {
        if (!isIdentifier(message.name) || !ids.insert(message.rawId).second)
            return false;
        std::set<std::string> names;
        for (const velmora::DbcSignal& signal : message.signalList)
            if (!isIdentifier(signal.name) || !names.insert(signal.name).second)
                return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velmora::DbcDatabase database;
    try {
        const std::string text =
            velmora::decodeTextFile(std::string_view(reinterpret_cast<const char*>(data), size));
        database = velmora::parseDbc(text, "fuzz.dbc");
    } catch (const velmora::FileError&) {
        return 0;
    }
    importEveryMessage(database);
    for (const velmora::DbcWarning& warning : database.warnings)
        if (velmora::dbcWarningText(warning, texts()).empty())
            std::abort();
    if (!writable(database))
        return 0;
    velmora::DbcDatabase reread = velmora::parseDbc(velmora::writeDbc(database), "written.dbc");
    // The lines and what the reading skipped belong to the text read, not to the database.
    database.warnings.clear();
    if (!reread.warnings.empty())
        std::abort();
    for (velmora::DbcMessage& message : database.messages)
        message.line = 0;
    for (velmora::DbcMessage& message : reread.messages)
        message.line = 0;
    if (!(reread == database))
        std::abort();
    return 0;
}
