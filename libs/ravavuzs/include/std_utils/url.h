#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace std_utils {

// A parsed URL (RFC 3986, by uriparser): the full text and its scheme, host,
// port, path and query. An IPv6 host keeps its brackets; the port is the
// explicit port text or empty; the path keeps a "/" before every segment; the
// query has no "?". A plain value, usable from any thread.
class URL {
public:
    URL() = default;
    // Throws std::runtime_error
    // "URIParser error {} while parsing URL '{}' at offset {}".
    explicit URL(std::string text);

    const std::string& str() const { return m_text; }
    const std::string& scheme() const { return m_scheme; }
    const std::string& host() const { return m_host; }
    const std::string& port() const { return m_port; }
    const std::string& path() const { return m_path; }
    const std::string& query() const { return m_query; }

    // The host without the brackets of an IPv6 literal, as name resolution
    // and certificate checks want it.
    std::string_view hostName() const;

    // The explicit port; else "80" for http/ws, "443" for https/wss, else "".
    std::string_view portOrDefault() const;

    // The HTTP request target: path, then "?" and the query when not empty.
    std::string target() const;

    // Replaces the query (no "?") and rewrites the text around it.
    void setQuery(std::string query);

    friend bool operator==(const URL& lhs, const URL& rhs) { return lhs.m_text == rhs.m_text; }

private:
    std::string m_text;
    std::string m_scheme;
    std::string m_host;
    std::string m_port;
    std::string m_path;
    std::string m_query;
    // The text before the query and from the fragment on, kept so that a new
    // query can be put between them.
    std::string m_beforeQuery;
    std::string m_fragment;
};

using QueryParams = std::vector<std::pair<std::string, std::string>>;

// Merges `params` into the URL's query. With `append` false, pairs with an
// existing key replace its value and the keys come out in ascending byte
// order; with `append` true the new pairs follow the old ones, duplicates
// included. Space becomes "+", CR, LF and CRLF become "%0D%0A", and every
// byte but letters, digits and - . _ ~ is percent-encoded. An empty list
// changes nothing. Throws std::runtime_error (with a stack trace) when the
// query cannot be dissected or composed.
void setQueryParams(URL& url, const QueryParams& params, bool append);

}  // namespace std_utils
