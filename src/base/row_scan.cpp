#include "base/row_scan.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/file_io.h"

namespace velmora {
namespace {

// Character classes of the scan, by byte.
enum : std::uint8_t {
    kSpace = 1,      // XML white space
    kNameStart = 2,  // may begin a name (ASCII only: longer names go to the full reader)
    kNameRest = 4,   // may continue a name
    kValueStop = 8,  // ends a run of plain value characters
};

constexpr std::array<std::uint8_t, 256> kClasses = [] {
    std::array<std::uint8_t, 256> classes{};
    for (unsigned char c : {' ', '\t', '\n', '\r'})
        classes[c] |= kSpace;
    for (int c = 0; c < 256; ++c) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
        if (letter)
            classes[static_cast<std::size_t>(c)] |= kNameStart | kNameRest;
        if ((c >= '0' && c <= '9') || c == '-' || c == '.')
            classes[static_cast<std::size_t>(c)] |= kNameRest;
    }
    // The quotes end a value; the rest are what the full reader would change in it
    // (entities, white space other than the space) or refuse.
    for (unsigned char c : {'"', '\'', '&', '<', '\t', '\n', '\r', '\0'})
        classes[c] |= kValueStop;
    return classes;
}();

std::uint64_t load8(const char* at) {
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// `name="` of an attribute asked for, compared eight bytes at a time: the first eight
// (masked when it is shorter) and, when longer, the last eight.
class AttributeStart {
public:
    explicit AttributeStart(std::string_view name) {
        std::string pattern(name);
        pattern += "=\"";
        if (pattern.size() > 16)
            return;  // never at once: the general way reads it
        length_ = pattern.size();
        std::array<char, 8> head{};
        std::array<unsigned char, 8> mask{};
        for (std::size_t i = 0; i < std::min<std::size_t>(length_, 8); ++i) {
            head[i] = pattern[i];
            mask[i] = 0xFF;
        }
        head_ = load8(head.data());
        std::memcpy(&headMask_, mask.data(), sizeof headMask_);
        if (length_ > 8)
            tail_ = load8(pattern.data() + length_ - 8);
    }

    std::size_t length() const { return length_; }

    // Whether the text at `at`, which has at least 16 bytes, starts with it.
    bool startsAt(const char* at) const {
        if ((load8(at) & headMask_) != head_)
            return false;
        return length_ <= 8 || load8(at + length_ - 8) == tail_;
    }

private:
    std::size_t length_ = 0;  // 0: too long to be compared at once
    std::uint64_t head_ = 0;
    std::uint64_t headMask_ = 0;
    std::uint64_t tail_ = 0;
};

// Scans a text that ends with a NUL and holds no other: the NUL stops every run of
// characters, so that only the places where a run stops look at the end.
class RowScanner {
public:
    RowScanner(std::string_view text, std::span<const char* const> names)
        : at_(text.data()), end_(text.data() + text.size()), names_(names) {
        starts_.reserve(names.size());
        for (const char* name : names)
            starts_.emplace_back(name);
    }

    bool document(const char* listName, RowCells& out) {
        out.width = names_.size();
        // Room for a row per tag at most, so that the cells are never moved while read.
        out.cells.reserve(tagCount() * out.width);
        skipSpace();
        std::string_view root;
        bool rootEmpty = false;
        if (!startTag(root, rootEmpty, nullptr) || rootEmpty)
            return false;
        if (listName) {
            skipSpace();
            std::string_view list;
            bool listEmpty = false;
            if (!startTag(list, listEmpty, nullptr) || list != listName)
                return false;
            if (!listEmpty && !rows(list, out))
                return false;
            skipSpace();
            if (!endTag(root))
                return false;
        } else if (!rows(root, out)) {
            return false;
        }
        return trailer();
    }

private:
    // Tags are few beside the text, so each is found by the library's search.
    std::size_t tagCount() const {
        std::size_t count = 0;
        for (const char* at = at_; (at = static_cast<const char*>(std::memchr(at, '<', end_ - at))); ++at)
            ++count;
        return count;
    }

    static std::uint8_t classOf(char c) { return kClasses[static_cast<unsigned char>(c)]; }
    static bool isSpace(char c) { return classOf(c) & kSpace; }
    bool atEnd() const { return at_ == end_; }
    bool startsWith(std::string_view prefix) const {
        return static_cast<std::size_t>(end_ - at_) >= prefix.size() &&
               std::memcmp(at_, prefix.data(), prefix.size()) == 0;
    }

    void skipSpace() {
        while (isSpace(*at_))
            ++at_;
    }

    // The end of the name that starts at `from`, or null when none does. An ASCII name;
    // a byte beyond ASCII right after it would still belong to the name.
    static const char* nameEnd(const char* from) {
        if (!(classOf(*from) & kNameStart))
            return nullptr;
        ++from;
        while (classOf(*from) & kNameRest)
            ++from;
        return static_cast<unsigned char>(*from) >= 0x80 ? nullptr : from;
    }

    bool name(std::string_view& out) {
        const char* end = nameEnd(at_);
        if (!end)
            return false;
        out = {at_, static_cast<std::size_t>(end - at_)};
        at_ = end;
        return true;
    }

    // Whether the attribute name at the scan is names_[i], compared in place; past it if so.
    bool takeName(std::size_t i) {
        const char* wanted = names_[i];
        const char* at = at_;
        while (*wanted != '\0' && *wanted == *at) {
            ++wanted;
            ++at;
        }
        if (*wanted != '\0' || (classOf(*at) & kNameRest) || static_cast<unsigned char>(*at) >= 0x80)
            return false;
        at_ = at;
        return true;
    }

    // Which of the names asked for the attribute name at the scan is (names_.size() for
    // none), past the name. Attributes mostly come in the order asked for, so the one
    // after the last match is tried first.
    bool attributeName(std::size_t expected, std::size_t& match) {
        const std::size_t count = names_.size();
        for (std::size_t tried = 0; tried < count; ++tried) {
            std::size_t i = expected + tried;
            if (i >= count)
                i -= count;
            if (takeName(i)) {
                match = i;
                return true;
            }
        }
        match = count;
        std::string_view other;
        return name(other);
    }

    // A quoted value of plain characters; the other quote may stand in it.
    bool value(std::string_view& out) {
        const char quote = *at_;
        if (quote != '"' && quote != '\'')
            return false;
        const char* start = ++at_;
        for (;;) {
            while (!(classOf(*at_) & kValueStop))
                ++at_;
            if (*at_ == quote)
                break;
            if (*at_ != '"' && *at_ != '\'')
                return false;  // the end, or what the full reader would change
            ++at_;
        }
        out = {start, static_cast<std::size_t>(at_ - start)};
        ++at_;
        return true;
    }

    // The way nearly every attribute the program writes is read: one space, the name
    // asked for next, `="`, a plain value and `"`. False, with nothing read, for
    // anything else.
    bool quickAttribute(std::size_t i, std::string_view* cells, std::size_t& expected) {
        const AttributeStart& start = starts_[i];
        const char* name = at_ + 1;
        if (*at_ != ' ' || start.length() == 0 || end_ - name < 16 || !start.startsAt(name))
            return false;
        const char* value = name + start.length();
        const char* end = value;
        while (!(classOf(*end) & kValueStop))
            ++end;
        if (*end != '"')
            return false;
        if (isMissingCell(cells[i]))
            cells[i] = {value, static_cast<std::size_t>(end - value)};
        at_ = end + 1;
        expected = i + 1;
        return true;
    }

    // `<name attributes>` or `<name attributes/>`; with `cells`, the values asked for
    // (the first attribute of each name).
    bool startTag(std::string_view& element, bool& empty, std::string_view* cells) {
        if (*at_ != '<')
            return false;
        ++at_;
        if (!name(element))
            return false;
        std::size_t expected = 0;
        for (;;) {
            if (*at_ == '>') {
                ++at_;
                empty = false;
                return true;
            }
            if (*at_ == '/') {
                if (at_[1] != '>')
                    return false;
                at_ += 2;
                empty = true;
                return true;
            }
            if (cells && expected < names_.size() && quickAttribute(expected, cells, expected))
                continue;
            // A name or value is followed by white space before the next attribute.
            if (!isSpace(*at_))
                return false;
            skipSpace();
            if (*at_ == '>' || *at_ == '/')
                continue;
            std::size_t match = 0;
            if (!(cells ? attributeName(expected, match) : skipName()))
                return false;
            skipSpace();
            if (*at_ != '=')
                return false;
            ++at_;
            skipSpace();
            std::string_view text;
            if (!value(text))
                return false;
            if (cells && match < names_.size()) {
                if (isMissingCell(cells[match]))
                    cells[match] = text;
                expected = match + 1;
            }
        }
    }

    bool skipName() {
        std::string_view ignored;
        return name(ignored);
    }

    // `</name>`, white space allowed before the `>`.
    bool endTag(std::string_view element) {
        if (at_[0] != '<' || at_[1] != '/')
            return false;
        at_ += 2;
        if (!startsWith(element))
            return false;
        at_ += element.size();
        skipSpace();
        if (*at_ != '>')
            return false;
        ++at_;
        return true;
    }

    // The rows of `parent` up to and including its end tag; each row an element with
    // nothing but white space inside.
    bool rows(std::string_view parent, RowCells& out) {
        for (;;) {
            skipSpace();
            if (at_[0] == '<' && at_[1] == '/')
                return endTag(parent);
            // Every cell missing until its attribute is found; the room is there already.
            for (std::size_t i = 0; i < out.width; ++i)
                out.cells.emplace_back();
            std::string_view* cells = out.cells.data() + out.rows * out.width;
            std::string_view row;
            bool empty = false;
            if (!startTag(row, empty, cells))
                return false;
            if (!empty) {
                skipSpace();
                if (!endTag(row))
                    return false;
            }
            ++out.rows;
        }
    }

    // After the root: white space and comments only.
    bool trailer() {
        for (;;) {
            skipSpace();
            if (atEnd())
                return true;
            if (!startsWith("<!--"))
                return false;
            const std::string_view rest(at_ + 4, static_cast<std::size_t>(end_ - at_ - 4));
            const std::size_t close = rest.find("-->");
            if (close == std::string_view::npos)
                return false;
            at_ = rest.data() + close + 3;
        }
    }

    const char* at_;
    const char* end_;
    std::span<const char* const> names_;
    std::vector<AttributeStart> starts_;
};

// `text` is followed by a NUL: the scanner takes it for the end.
std::optional<RowCells> scanTerminated(std::string_view text, const char* listName,
                                       std::span<const char* const> names) {
    // The full reader refuses a NUL anywhere; this one leaves such a text to it.
    if (names.empty() || text.find('\0') != std::string_view::npos)
        return std::nullopt;
    RowCells cells;
    if (!RowScanner(text, names).document(listName, cells))
        return std::nullopt;
    return cells;
}

}  // namespace

std::optional<RowCells> scanRows(const std::string& text, const char* listName,
                                 std::span<const char* const> names) {
    return scanTerminated(text, listName, names);
}

std::optional<RowCells> scanRows(const FileBytes& text, const char* listName,
                                 std::span<const char* const> names) {
    return scanTerminated(text.view(), listName, names);
}

}  // namespace velmora
