#include "std_utils/url.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>

namespace {

struct ParseCase {
    const char* text;
    const char* scheme;
    const char* host;
    const char* port;
    const char* path;
    const char* query;
    const char* portOrDefault;
    const char* target;
};

void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.text;
}

class UrlParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(UrlParseTest, SplitsIntoParts) {
    const ParseCase& c = GetParam();
    const std_utils::URL url(c.text);
    EXPECT_EQ(url.str(), c.text);
    EXPECT_EQ(url.scheme(), c.scheme);
    EXPECT_EQ(url.host(), c.host);
    EXPECT_EQ(url.port(), c.port);
    EXPECT_EQ(url.path(), c.path);
    EXPECT_EQ(url.query(), c.query);
    EXPECT_EQ(url.portOrDefault(), c.portOrDefault);
    EXPECT_EQ(url.target(), c.target);
}

INSTANTIATE_TEST_SUITE_P(
    Urls, UrlParseTest,
    ::testing::Values(ParseCase{"wss://example.org/ws", "wss", "example.org", "", "/ws", "", "443", "/ws"},
                      ParseCase{"wss://example.org:8443/ws?a=1", "wss", "example.org", "8443", "/ws", "a=1", "8443",
                                "/ws?a=1"},
                      ParseCase{"ws://example.org/a/b", "ws", "example.org", "", "/a/b", "", "80", "/a/b"},
                      ParseCase{"http://h", "http", "h", "", "", "", "80", ""},
                      ParseCase{"https://h?x=y", "https", "h", "", "", "x=y", "443", "?x=y"},
                      ParseCase{"https://h/p?", "https", "h", "", "/p", "", "443", "/p"},
                      ParseCase{"wss://[::1]:9000/ws", "wss", "[::1]", "9000", "/ws", "", "9000", "/ws"},
                      ParseCase{"ftp://h/f", "ftp", "h", "", "/f", "", "", "/f"},
                      ParseCase{"WSS://h/", "WSS", "h", "", "/", "", "", "/"}));

TEST(UrlTest, HostNameDropsTheBracketsOfAnIpv6Literal) {
    EXPECT_EQ(std_utils::URL("wss://[::1]:9000/ws").hostName(), "::1");
    EXPECT_EQ(std_utils::URL("wss://localhost/ws").hostName(), "localhost");
}

TEST(UrlTest, ParseErrorNamesTheOffset) {
    try {
        std_utils::URL url("wss://exa mple.org/");
        FAIL() << "parsed";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "URIParser error 1 while parsing URL 'wss://exa mple.org/' at offset 9");
    }
}

struct QueryCase {
    const char* url;
    std_utils::QueryParams params;
    bool append;
    const char* expected;
};

void PrintTo(const QueryCase& c, std::ostream* os) {
    *os << c.url << " -> " << c.expected;
}

class SetQueryParamsTest : public ::testing::TestWithParam<QueryCase> {};

TEST_P(SetQueryParamsTest, MergesAndComposes) {
    const QueryCase& c = GetParam();
    std_utils::URL url(c.url);
    std_utils::setQueryParams(url, c.params, c.append);
    EXPECT_EQ(url.str(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Queries, SetQueryParamsTest,
    ::testing::Values(
        // Existing keys take the new value; keys come out in byte order.
        QueryCase{"wss://h/ws?version=4&zeta=1&peerId=7",
                  {{"peerId", "42"}, {"appVersion", "1.0"}, {"version", "5"}},
                  false,
                  "wss://h/ws?appVersion=1.0&peerId=42&version=5&zeta=1"},
        QueryCase{"wss://h/ws", {{"b", "2"}, {"a", "1"}}, false, "wss://h/ws?a=1&b=2"},
        QueryCase{"wss://h/ws?Z=1", {{"a", "1"}}, false, "wss://h/ws?Z=1&a=1"},
        // Appending keeps the order and duplicates.
        QueryCase{"wss://h/ws?b=1", {{"a", "2"}, {"b", "3"}}, true, "wss://h/ws?b=1&a=2&b=3"},
        // Escaping: space as '+', line breaks as one CRLF, unreserved kept.
        QueryCase{"wss://h/", {{"k", "a b\nc\r\nd-._~/"}}, false, "wss://h/?k=a+b%0D%0Ac%0D%0Ad-._~%2F"},
        QueryCase{"wss://h/", {{"q", "\xc3\xa9&="}}, false, "wss://h/?q=%C3%A9%26%3D"},
        // An empty list changes nothing, not even the order.
        QueryCase{"wss://h/ws?b=1&a=2", {}, false, "wss://h/ws?b=1&a=2"},
        // The fragment stays behind the query.
        QueryCase{"wss://h/ws?b=1#top", {{"a", "2"}}, false, "wss://h/ws?a=2&b=1#top"}));

TEST(SetQueryParamsTest, QueryPartFollowsTheText) {
    std_utils::URL url("wss://h:1/ws?x=1");
    std_utils::setQueryParams(url, {{"tgt", "retry"}, {"recoverTs", "0"}}, false);
    EXPECT_EQ(url.query(), "recoverTs=0&tgt=retry&x=1");
    EXPECT_EQ(url.target(), "/ws?recoverTs=0&tgt=retry&x=1");
    EXPECT_EQ(url.port(), "1");
}

}  // namespace
