#include "std_utils/url.h"

#include <fmt/format.h>
#include <uriparser/Uri.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

#include "std_utils/trace_tag.h"

namespace std_utils {

namespace {

std::string rangeText(const UriTextRangeA& range) {
    if (range.first == nullptr || range.afterLast == nullptr) return {};
    return std::string(range.first, range.afterLast);
}

struct UriHolder {
    UriUriA uri{};
    bool parsed = false;
    ~UriHolder() {
        if (parsed) uriFreeUriMembersA(&uri);
    }
};

struct QueryListHolder {
    UriQueryListA* list = nullptr;
    ~QueryListHolder() {
        if (list != nullptr) uriFreeQueryListA(list);
    }
};

// Pairs with an absent value ("key" without "=") keep that form.
using Pair = std::pair<std::string, std::optional<std::string>>;

std::vector<Pair> dissectQuery(const std::string& query) {
    std::vector<Pair> pairs;
    if (query.empty()) return pairs;
    QueryListHolder holder;
    int count = 0;
    const int result = uriDissectQueryMallocA(&holder.list, &count, query.data(), query.data() + query.size());
    if (result != URI_SUCCESS) {
        throwWithStackTrace(
            std::runtime_error(fmt::format("URIParser error {} while dissecting query '{}'", result, query)));
    }
    for (const UriQueryListA* item = holder.list; item != nullptr; item = item->next) {
        pairs.emplace_back(item->key != nullptr ? item->key : "",
                           item->value != nullptr ? std::optional<std::string>(item->value) : std::nullopt);
    }
    return pairs;
}

std::string composeQuery(const std::vector<Pair>& pairs) {
    if (pairs.empty()) return {};
    std::vector<UriQueryListA> items(pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        items[i].key = pairs[i].first.c_str();
        items[i].value = pairs[i].second ? pairs[i].second->c_str() : nullptr;
        items[i].next = i + 1 < pairs.size() ? &items[i + 1] : nullptr;
    }
    char* composed = nullptr;
    const int result = uriComposeQueryMallocExA(&composed, items.data(), URI_TRUE, URI_TRUE);
    const std::unique_ptr<char, decltype(&std::free)> owner(composed, &std::free);
    if (result != URI_SUCCESS || composed == nullptr) {
        throwWithStackTrace(std::runtime_error(fmt::format("URIParser error {} while composing query", result)));
    }
    return std::string(composed);
}

}  // namespace

URL::URL(std::string text) : m_text(std::move(text)) {
    UriHolder holder;
    const char* errorPos = nullptr;
    const int result = uriParseSingleUriA(&holder.uri, m_text.c_str(), &errorPos);
    if (result != URI_SUCCESS) {
        const auto offset = errorPos != nullptr ? errorPos - m_text.c_str() : 0;
        throw std::runtime_error(
            fmt::format("URIParser error {} while parsing URL '{}' at offset {}", result, m_text, offset));
    }
    holder.parsed = true;
    const UriUriA& uri = holder.uri;

    m_scheme = rangeText(uri.scheme);
    m_host = rangeText(uri.hostText);
    if (uri.hostData.ip6 != nullptr || uri.hostData.ipFuture.first != nullptr) m_host = "[" + m_host + "]";
    m_port = rangeText(uri.portText);
    if (uri.absolutePath == URI_TRUE && uri.pathHead == nullptr) m_path = "/";
    for (const UriPathSegmentA* segment = uri.pathHead; segment != nullptr; segment = segment->next) {
        m_path += '/';
        m_path += rangeText(segment->text);
    }
    m_query = rangeText(uri.query);

    // '?' cannot occur before the query, nor '#' before the fragment.
    const auto queryMark = m_text.find('?');
    const auto fragmentMark = m_text.find('#', queryMark == std::string::npos ? 0 : queryMark);
    m_beforeQuery = m_text.substr(0, std::min(queryMark, fragmentMark));
    if (fragmentMark != std::string::npos) m_fragment = m_text.substr(fragmentMark);
}

std::string_view URL::hostName() const {
    std::string_view host = m_host;
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    return host;
}

std::string_view URL::portOrDefault() const {
    if (!m_port.empty()) return m_port;
    if (m_scheme == "http" || m_scheme == "ws") return "80";
    if (m_scheme == "https" || m_scheme == "wss") return "443";
    return {};
}

std::string URL::target() const {
    if (m_query.empty()) return m_path;
    return m_path + "?" + m_query;
}

void URL::setQuery(std::string query) {
    m_query = std::move(query);
    m_text = m_beforeQuery;
    if (!m_query.empty()) m_text += "?" + m_query;
    m_text += m_fragment;
}

void setQueryParams(URL& url, const QueryParams& params, bool append) {
    if (params.empty()) return;
    std::vector<Pair> pairs = dissectQuery(url.query());
    if (append) {
        for (const auto& [key, value] : params) pairs.emplace_back(key, value);
    } else {
        std::map<std::string, std::optional<std::string>> merged;
        for (auto& [key, value] : pairs) merged.insert_or_assign(std::move(key), std::move(value));
        for (const auto& [key, value] : params) merged.insert_or_assign(key, value);
        pairs.assign(merged.begin(), merged.end());
    }
    url.setQuery(composeQuery(pairs));
}

}  // namespace std_utils
