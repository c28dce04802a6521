#pragma once
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "bus/bus_log_reader.h"
#include "bus/byte_source.h"

namespace velmora {

// What a line reader throws for a line it cannot read: the problem alone, which the
// text reader puts after the file and line.
class BadLine : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a text log line is.
enum class LineKind {
    Frame,  // the frame was filled in
    Other,  // a header, comment, event: no frame
};

// The common part of the text logs: reads line by line and hands each line to the
// format's parser, turning a BadLine into the reader's error with its line number.
class TextLogReader : public BusLogReader {
public:
    std::optional<BusFrame> next() final;

protected:
    TextLogReader(BusLogFormat format, std::unique_ptr<ByteSource> source, BusLogOptions options);

    // Reads one line; throws BadLine when it cannot.
    virtual LineKind parseLine(std::string_view line, BusFrame& frame) = 0;

private:
    std::unique_ptr<ByteSource> source_;
    LineReader lines_;
};

}  // namespace velmora
