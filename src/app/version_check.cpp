/*
 * Builds the HTTP/1.0 request that asks the version page for a software code, and tracks the raw
 * bytes received to tell whether the reply is complete, broken or still arriving. It then extracts
 * the reply's body and compares the version it announces with the program's own. replyState and
 * replyBody both rely on readHead, which parses the status line and headers again on every call.
 * replyBody uses the parsed head only after replyState has found the reply complete.
 */
#include "app/version_check.h"

#include <algorithm>
#include <cctype>

#include "base/numbers.h"
#include "base/text_utils.h"

namespace velmora {
namespace {

constexpr std::string_view kNoVersionKnown = "VER. 0.000";

bool equalsWithoutCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// Query values keep letters, digits and "-._~"; every other byte is percent-encoded.
std::string percentEncoded(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string result;
    for (const unsigned char c : value) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            result += static_cast<char>(c);
        } else {
            result += '%';
            // Each other byte becomes two upper-case hex digits, e.g. a blank (0x20) gives "%20".
            result += kHex[c >> 4];
            result += kHex[c & 0x0F];
        }
    }
    return result;
}

struct ReplyHead {
    int status = 0;
    std::optional<std::size_t> contentLength;
    bool chunked = false;
    std::size_t bodyStart = 0;
};

// The status line "HTTP/x.y NNN ..." gives the status; a line of another form gives 0.
int statusOf(std::string_view statusLine) {
    if (!statusLine.starts_with("HTTP/"))
        return 0;
    const std::size_t blank = statusLine.find(' ');
    if (blank == std::string_view::npos || statusLine.size() < blank + 4)
        return 0;
    const std::string_view code = statusLine.substr(blank + 1, 3);
    if (!std::all_of(code.begin(), code.end(), [](unsigned char c) { return std::isdigit(c); }))
        return 0;
    // The code must be exactly three digits: "HTTP/1.1 200 OK" gives 200, while "HTTP/1.1 2000"
    // gives 0.
    if (statusLine.size() > blank + 4 && statusLine[blank + 4] != ' ')
        return 0;
    return (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
}

// Reads one header line into the head; false for a header that makes the answer unusable.
bool readHeader(std::string_view line, ReplyHead& head) {
    const std::size_t colon = line.find(':');
    // A line without a colon is ignored rather than refused.
    if (colon == std::string_view::npos)
        return true;
    const std::string_view name = trimBlanks(line.substr(0, colon));
    const std::string_view value = trimBlanks(line.substr(colon + 1));
    if (equalsWithoutCase(name, "Content-Length")) {
        // At most nine digits are allowed, so stoul cannot overflow; an empty or non-numeric
        // length makes the reply unusable.
        if (value.empty() || value.size() > 9 ||
            !std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c); })) {
            return false;
        }
        head.contentLength = static_cast<std::size_t>(std::stoul(std::string(value)));
    } else if (equalsWithoutCase(name, "Transfer-Encoding") && !equalsWithoutCase(value, "identity")) {
        // Any encoding other than identity counts as chunked, and replyState refuses chunked
        // replies.
        head.chunked = true;
    }
    return true;
}

// The status line and headers, once they are all there. Lines may end with CR LF or LF.
std::optional<ReplyHead> readHead(std::string_view received, bool& malformed) {
    malformed = false;
    ReplyHead head;
    std::size_t start = 0;
    bool first = true;
    while (true) {
        const std::size_t end = received.find('\n', start);
        if (end == std::string_view::npos) {
            // The first bytes must already look like a status line.
            const std::string_view begun = received.substr(0, std::min<std::size_t>(received.size(), 5));
            // While the head is still arriving, bytes that cannot begin "HTTP/" are refused at
            // once: "HT" waits, but "<htm" is malformed.
            if (first && !std::string_view("HTTP/").starts_with(begun))
                malformed = true;
            return std::nullopt;
        }
        std::string_view line = received.substr(start, end - start);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        start = end + 1;
        if (first) {
            head.status = statusOf(line);
            if (head.status == 0) {
                malformed = true;
                return std::nullopt;
            }
            first = false;
        } else if (line.empty()) {
            // The body starts just past the empty line that ends the headers.
            head.bodyStart = start;
            return head;
        } else if (!readHeader(line, head)) {
            malformed = true;
            return std::nullopt;
        }
    }
}

}  // namespace

int Conv_Version(std::string_view Ver_str) {
    const std::size_t blank = Ver_str.find(' ');
    std::string_view version = blank == std::string_view::npos ? Ver_str : Ver_str.substr(blank + 1);
    version = trimBlanks(version);
    if (version.size() < 5)
        return -1;
    // Takes the text after the first blank and drops its second character: "VER. 1.234" gives
    // "1.234", then "1234", so 1234; fewer than five characters give -1.
    const std::string digits{version[0], version[2], version[3], version[4]};
    return toIntOr(digits, -1);
}

bool announcesNewerVersion(std::string_view replyText, std::string_view ownVersion) {
    const std::string_view trimmed = trimBlanks(replyText);
    const std::string upper = upperCaseAscii(trimmed);
    // The page's answer for an unknown version, in any letter case, announces nothing.
    if (upper.empty() || upper == kNoVersionKnown)
        return false;
    const int own = Conv_Version(ownVersion);
    const int announced = Conv_Version(trimmed);
    // A version that either side cannot parse is never taken as newer.
    return own != -1 && announced != -1 && announced > own;
}

std::string versionPageRequest(std::string_view host, unsigned short port, std::string_view softwareCode) {
    std::string hostHeader(host);
    // Port 80 is left out of Host because it is the default port for http.
    if (port != 80)
        hostHeader += ":" + std::to_string(port);
    std::string request = "GET ";
    request += kVersionPagePath;
    // HTTP/1.0 lets a reply without a length end when the server closes the connection, which
    // replyState relies on.
    request += "?nomesw=" + percentEncoded(softwareCode) + " HTTP/1.0\r\n";
    request += "Host: " + hostHeader + "\r\n";
    request += std::string("Accept: ") + kRequestAccept + "\r\n";
    request += std::string("User-Agent: ") + kRequestUserAgent + "\r\n";
    request += "\r\n";
    return request;
}

std::string downloadPageUrl(std::string_view host) {
    return "http://" + std::string(host) + kDownloadPagePath + "#" + kDeviceCode;
}

ReplyState replyState(std::string_view received, bool closed) {
    bool malformed = false;
    const std::optional<ReplyHead> head = readHead(received, malformed);
    if (malformed)
        return ReplyState::Refused;
    if (!head)
        return closed ? ReplyState::Refused : ReplyState::Incomplete;
    // Error statuses and redirections (which are not followed) give no version.
    if (head->status < 200 || head->status > 299 || head->chunked)
        return ReplyState::Refused;
    const std::size_t bodySize = received.size() - head->bodyStart;
    // With a length, the reply is complete as soon as that many body bytes have arrived, even
    // before the close; e.g. length 10 with 12 body bytes is complete.
    if (head->contentLength) {
        if (bodySize >= *head->contentLength)
            return ReplyState::Complete;
        // A connection closed before the announced length is a broken answer.
        return closed ? ReplyState::Refused : ReplyState::Incomplete;
    }
    // Without a length, only the closed connection marks the end of the body.
    return closed ? ReplyState::Complete : ReplyState::Incomplete;
}

std::optional<std::string> replyBody(std::string_view received, bool closed) {
    if (replyState(received, closed) != ReplyState::Complete)
        return std::nullopt;
    bool malformed = false;
    // replyState has just found a whole head, so this readHead call returns one.
    const ReplyHead head = *readHead(received, malformed);
    std::string_view body = received.substr(head.bodyStart);
    // Bytes beyond the announced length are dropped.
    if (head.contentLength)
        body = body.substr(0, *head.contentLength);
    return std::string(body);
}

}  // namespace velmora
