// A frame-list file of any bytes: both readers return what they find without fault,
// the check never fails on its own, and a list saved by the dialog reads back as the
// same frames.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "base/xml_file.h"
#include "frames/frame_lists.h"
#include "language/text_table.h"
#include "support/english_texts.h"

namespace {

template <class Frame>
std::string savedText(void (*build)(pugi::xml_document&, const std::vector<Frame>&),
                      const std::vector<Frame>& frames) {
    pugi::xml_document document;
    build(document, frames);
    return velmora::xmlToString(document);
}

// What the dialog does with a list: shows it as rows, checks it, saves it; the saved
// file must give the same frames again.
template <class Frame>
void showCheckSave(const std::vector<Frame>& frames,
                   std::vector<Frame> (*framesOfRows)(const velmora::FrameRows&),
                   void (*build)(pugi::xml_document&, const std::vector<Frame>&),
                   std::vector<Frame> (*read)(const pugi::xml_document&)) {
    velmora::FrameRows rows;
    for (const Frame& frame : frames)
        rows.push_back(velmora::cellsOf(frame));
    const std::vector<Frame> shown = framesOfRows(rows);
    if (shown.size() > frames.size() || shown.size() > static_cast<std::size_t>(velmora::kMaxFrameRows))
        std::abort();
    const auto failures = velmora::frameListFailures(shown, velmora::testing::englishTexts());
    if (velmora::controllo_dati(shown, velmora::testing::englishTexts()).has_value() == failures.empty())
        std::abort();
    velmora::holdsDataBelowFrameRun(rows);

    std::string saved;
    try {
        saved = savedText(build, shown);
    } catch (const velmora::UnwritableXml&) {
        return;  // a text XML cannot carry is refused, not saved
    }
    pugi::xml_document reread;
    velmora::loadXmlText(reread, saved, "frames");
    if (read(reread) != shown)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pugi::xml_document document;
    try {
        velmora::loadXmlText(document, std::string(reinterpret_cast<const char*>(data), size), "frames");
    } catch (const velmora::FileError&) {
        return 0;
    }
    showCheckSave(velmora::readReceiveFrames(document), velmora::receiveFramesOfRows,
                  velmora::buildReceiveFramesDocument, velmora::readReceiveFrames);
    showCheckSave(velmora::readSendFrames(document), velmora::sendFramesOfRows,
                  velmora::buildSendFramesDocument, velmora::readSendFrames);
    return 0;
}
