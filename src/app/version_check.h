#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/version.h"

namespace velmora {

// The maker's version page and download page, and the rules for reading the version
// page's answer. The network exchange itself lives in version_check_qt.

inline constexpr const char* kVersionPagePath = "/home/download/GetversionSW.asp";
inline constexpr const char* kDownloadPagePath = "/Home/download/download.asp";
inline constexpr const char* kRequestAccept =
    "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
inline constexpr const char* kRequestUserAgent = "Mozilla/3.0 (compatible; Indy Library)";

// The most the check reads of an answer, status line and headers included: the
// version page answers with a few bytes, anything larger is not that page.
inline constexpr std::size_t kMaxVersionReplyBytes = 4096;

// A version text "d.ddd" as the number of its four digits (2.345 -> 2345); the text
// after the first blank is taken when there is one. -1 when it cannot be converted.
int Conv_Version(std::string_view Ver_str);

// True when the version page's text names a version above `ownVersion`.
// "VER. 0.000" (in any case) and an empty text mean no version is known.
bool announcesNewerVersion(std::string_view replyText, std::string_view ownVersion);

// The request sent for the version page: HTTP/1.0, the query nomesw=<software code>,
// the Host header and the two fixed headers Accept and User-Agent.
std::string versionPageRequest(std::string_view host, unsigned short port, std::string_view softwareCode);

// "http://<host>/Home/download/download.asp#" followed by the device code.
std::string downloadPageUrl(std::string_view host);

// How far an HTTP answer has come.
enum class ReplyState {
    Incomplete,  // more bytes may follow
    Complete,    // the whole body is there (its announced length reached)
    Refused,     // not a successful answer: error status, redirection, garbage
};

// Judges the bytes received so far; `closed` tells that the server has closed the
// connection, which ends a body without an announced length.
ReplyState replyState(std::string_view received, bool closed);

// The body of a complete successful answer, cut to its announced length.
std::optional<std::string> replyBody(std::string_view received, bool closed);

}  // namespace velmora
