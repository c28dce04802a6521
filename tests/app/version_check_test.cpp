/*
 * Tests the pure parts of the version check. Conv_Version turns a reply's text into a four-digit
 * number or -1, and announcesNewerVersion compares that with the program's version.
 * versionPageRequest and downloadPageUrl build the request and the link, and replyState with
 * replyBody judge the bytes received so far and whether the peer has closed.
 */
#include <gtest/gtest.h>

#include "app/version_check.h"

namespace velmora {
namespace {

struct ConversionCase {
    const char* text;
    int expected;
};

class VersionConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(VersionConversion, GivesTheFourDigitsOrMinusOne) {
    // Worked rows: "VER. 1.002 beta" keeps "1.002 beta" after the first blank, and its first five
    // characters give 1002. "1.002 beta" keeps only "beta", which is too short, so it gives -1.
    // "VER.\t1.002" has no blank, and its first five characters "VER.\t" are not digits. "1,234"
    // gives 1234 because the second character is skipped.
    EXPECT_EQ(Conv_Version(GetParam().text), GetParam().expected) << '"' << GetParam().text << '"';
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, VersionConversion, ::testing::Values(
    ConversionCase{"1.001", 1001},
    ConversionCase{"VER. 1.002", 1002},
    ConversionCase{"ver. 2.345", 2345},
    // The text after the first blank is trimmed, so more blanks do not matter.
    ConversionCase{"VER.   1.002  \r\n", 1002},
    ConversionCase{"VER.\t1.002", -1},
    // Only the first five characters count; the second is skipped whatever it is.
    ConversionCase{"1.002 beta", -1},
    ConversionCase{"VER. 1.002 beta", 1002},
    ConversionCase{"1,234", 1234},
    ConversionCase{"0.000", 0},
    // Fewer than five characters, no digits, or a version of ten and above.
    ConversionCase{"", -1},
    ConversionCase{"VER. ", -1},
    ConversionCase{"1.01", -1},
    ConversionCase{"VER. 10.000", -1},
    ConversionCase{"VER. a.bcd", -1},
    ConversionCase{"VER. 1.0 2", -1},
    ConversionCase{" 1.002", 1002}));
// clang-format on

struct ReplyCase {
    const char* text;
    bool newer;
};

class VersionReply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(VersionReply, IsNewerOnlyAboveTheProgramsVersion) {
    // The program's version 1.001 converts to 1001, and a reply is newer only if its text converts
    // above that. So every text that converts to -1 (10.000, empty, blanks, HTML) answers false.
    EXPECT_EQ(announcesNewerVersion(GetParam().text, "1.001"), GetParam().newer)
        << '"' << GetParam().text << '"';
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, VersionReply, ::testing::Values(
    ReplyCase{"VER. 1.002", true},
    ReplyCase{"\r\n  VER. 1.002 \r\n", true},
    ReplyCase{"1.002", true},
    ReplyCase{"VER. 9.999", true},
    ReplyCase{"VER. 1.001", false},
    ReplyCase{"1.001", false},
    ReplyCase{"VER. 1.000", false},
    ReplyCase{"VER. 0.000", false},
    ReplyCase{"ver. 0.000", false},
    ReplyCase{" \r\nVer. 0.000\n\n", false},
    ReplyCase{"VER. 10.000", false},
    ReplyCase{"", false},
    ReplyCase{" \r\n\t", false},
    ReplyCase{"<html>Not found</html>", false}));
// clang-format on

TEST(VersionPageRequest, IsHttp10WithTheQueryAndTheTwoHeaders) {
    // On port 80 the Host header carries the bare name.
    EXPECT_EQ(versionPageRequest("www.example.org", 80, "SW80352"),
              "GET /home/download/GetversionSW.asp?nomesw=SW80352 HTTP/1.0\r\n"
              "Host: www.example.org\r\n"
              "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"
              "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
              "\r\n");
}

TEST(VersionPageRequest, NamesAnOtherPortAndEncodesTheCode) {
    // The blank becomes %20 and the ampersand %26 in the query, and port 8080 is appended to the
    // Host header.
    const std::string request = versionPageRequest("127.0.0.1", 8080, "SW 1&2");
    EXPECT_TRUE(request.starts_with("GET /home/download/GetversionSW.asp?nomesw=SW%201%262 HTTP/1.0\r\n"));
    EXPECT_NE(request.find("\r\nHost: 127.0.0.1:8080\r\n"), std::string::npos);
}

TEST(DownloadPage, IsOnTheHostWithTheDeviceFragment) {
    EXPECT_EQ(downloadPageUrl("www.example.org"),
              "http://www.example.org/Home/download/download.asp#HD80352");
}

// name becomes the test's suffix; received holds the bytes so far, and closed says whether the
// peer has closed.
struct AnswerCase {
    const char* name;
    std::string received;
    bool closed;
    ReplyState state;
    std::optional<std::string> body;
};

class HttpAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(HttpAnswer, IsJudgedAndItsBodyTaken) {
    const AnswerCase& c = GetParam();
    // Complete comes with the body; Incomplete means more bytes may still come and Refused means
    // the answer is unusable, and neither has a body. Content-Length 4 cuts "1.002" to "1.00"
    // without waiting for the close, while a body without a length ends only at the close. "xyz"
    // is refused before any close.
    EXPECT_EQ(replyState(c.received, c.closed), c.state);
    // Bare \n line ends, a lower-case header name and extra blanks before the value are all
    // accepted: Content-Length 5 gives "VER. ".
    EXPECT_EQ(replyBody(c.received, c.closed), c.body);
}

// The head ends with a single line break; each row adds the blank line that ends the headers,
// after any further headers of its own.
const std::string kOkHead = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, HttpAnswer, ::testing::Values(
    AnswerCase{"BodyEndsAtClose", kOkHead + "\r\nVER. 1.002", true, ReplyState::Complete, "VER. 1.002"},
    AnswerCase{"BodyOpenUntilClose", kOkHead + "\r\nVER. 1.002", false, ReplyState::Incomplete, std::nullopt},
    AnswerCase{"LengthReachedBeforeClose", kOkHead + "Content-Length: 4\r\n\r\n1.002", false, ReplyState::Complete, "1.00"},
    AnswerCase{"LengthNameInAnyCase", "HTTP/1.0 200 OK\ncontent-length:  5\n\nVER. 1.002", false, ReplyState::Complete, "VER. "},
    AnswerCase{"ClosedBeforeTheLength", kOkHead + "Content-Length: 10\r\n\r\nVER.", true, ReplyState::Refused, std::nullopt},
    AnswerCase{"EmptyBody", kOkHead + "Content-Length: 0\r\n\r\n", false, ReplyState::Complete, ""},
    AnswerCase{"HeadersNotYetComplete", "HTTP/1.1 200 OK\r\nContent-", false, ReplyState::Incomplete, std::nullopt},
    AnswerCase{"ClosedInTheHeaders", "HTTP/1.1 200 OK\r\nContent-", true, ReplyState::Refused, std::nullopt},
    AnswerCase{"ErrorStatus", "HTTP/1.1 404 Not Found\r\n\r\nVER. 1.002", true, ReplyState::Refused, std::nullopt},
    AnswerCase{"ServerError", "HTTP/1.1 500 Oops\r\n\r\n", true, ReplyState::Refused, std::nullopt},
    AnswerCase{"RedirectionNotFollowed", "HTTP/1.1 302 Found\r\nLocation: /v\r\n\r\n", true, ReplyState::Refused, std::nullopt},
    AnswerCase{"NoStatusLine", "VER. 1.002", true, ReplyState::Refused, std::nullopt},
    AnswerCase{"GarbageAtOnce", "xyz", false, ReplyState::Refused, std::nullopt},
    AnswerCase{"BadStatus", "HTTP/1.1 2x0 OK\r\n\r\n1.002", true, ReplyState::Refused, std::nullopt},
    AnswerCase{"BadLength", kOkHead + "Content-Length: -1\r\n\r\n1.002", true, ReplyState::Refused, std::nullopt},
    AnswerCase{"Chunked", kOkHead + "Transfer-Encoding: chunked\r\n\r\n5\r\n1.002\r\n0\r\n\r\n", true, ReplyState::Refused, std::nullopt},
    AnswerCase{"NothingAtAll", "", true, ReplyState::Refused, std::nullopt}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace velmora
