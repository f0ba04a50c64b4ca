/*
 * Implements Url's parsing and writing with libcurl's URL API. Parse reads scheme, host, port and
 * path out of a temporary handle, and ToString fills a new handle from those fields and asks for
 * the whole address. A query or fragment in the parsed text is not carried over.
 */
#include <curl/curl.h>

#include <memory>

#include "platform/services/Url.h"

namespace sixdice {

namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using CurlUrl = std::unique_ptr<CURLU, UrlDeleter>;

// Copies one part out and frees libcurl's own string. A part that is absent or cannot be read
// gives nothing.
std::optional<std::string> Part(CURLU* url, CURLUPart part, unsigned flags = 0) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, flags) != CURLUE_OK || text == nullptr) {
        return std::nullopt;
    }
    std::string value(text);
    curl_free(text);
    return value;
}

}  // namespace

std::optional<Url> Url::Parse(std::string_view text) {
    CurlUrl handle(curl_url());
    if (!handle) {
        return std::nullopt;
    }
    const std::string copy(text);
    // The flag admits schemes this libcurl build cannot transfer, which may include ws and wss;
    // KnownScheme narrows the choice below.
    if (curl_url_set(handle.get(), CURLUPART_URL, copy.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        return std::nullopt;
    }
    Url url;
    const std::optional<std::string> scheme = Part(handle.get(), CURLUPART_SCHEME);
    const std::optional<std::string> host = Part(handle.get(), CURLUPART_HOST);
    if (!scheme || !KnownScheme(*scheme) || !host || host->empty()) {
        return std::nullopt;
    }
    url.scheme_ = *scheme;
    url.host_ = *host;
    // Without a written port libcurl reports none, and port_ stays empty.
    if (const std::optional<std::string> port = Part(handle.get(), CURLUPART_PORT)) {
        url.SetPort(std::stoi(*port));
    }
    if (const std::optional<std::string> path = Part(handle.get(), CURLUPART_PATH)) {
        url.SetPath(*path);
    }
    return url;
}

std::string Url::ToString() const {
    CurlUrl handle(curl_url());
    if (!handle) {
        return {};
    }
    curl_url_set(handle.get(), CURLUPART_SCHEME, scheme_.c_str(), CURLU_NON_SUPPORT_SCHEME);
    curl_url_set(handle.get(), CURLUPART_HOST, host_.c_str(), 0);
    if (port_) {
        curl_url_set(handle.get(), CURLUPART_PORT, std::to_string(*port_).c_str(), 0);
    }
    // Encodes characters a URL cannot hold as they are, such as a space, which becomes %20.
    curl_url_set(handle.get(), CURLUPART_PATH, path_.c_str(), CURLU_URLENCODE);
    // Gives an empty string when libcurl cannot assemble an address, for example without a host.
    return Part(handle.get(), CURLUPART_URL).value_or(std::string());
}

}  // namespace sixdice
