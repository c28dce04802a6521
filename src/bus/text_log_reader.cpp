/*
 * next pulls lines until one parses into a frame. A line that is too long, or whose parser throws
 * BadLine, goes to badRecord with its line number; if badRecord returns, the loop reads on from
 * the next line.
 */
#include "bus/text_log_reader.h"

namespace velmora {

TextLogReader::TextLogReader(BusLogFormat format, std::unique_ptr<ByteSource> source, BusLogOptions options)
    : BusLogReader(format, source->name(), options), source_(std::move(source)), lines_(*source_) {}

std::optional<BusFrame> TextLogReader::next() {
    LineReader::Line line;
    while (lines_.next(line)) {
        std::string problem;
        if (line.tooLong) {
            problem = "the line is longer than " + std::to_string(LineReader::kMaxLineBytes) + " bytes";
        } else {
            try {
                // A fresh frame for each line, so no field from an earlier line carries over.
                BusFrame frame;
                if (parseLine(line.text, frame) == LineKind::Frame)
                    return frame;
                continue;
            } catch (const BadLine& bad) {
                problem = bad.what();
            }
        }
        if (line.unterminated)
            problem += " (the file ends inside this line)";
        badRecord(messageAt("line " + std::to_string(line.number), problem));
    }
    return std::nullopt;
}

}  // namespace velmora
