#pragma once

// How the configuration records are mapped: each record lists its members
// once, in declaration order, with their keys (VADIZ_CONFIG_FIELDS), and
// reading, writing and the cereal entry points are made from that one list.

#include <cereal/archives/json.hpp>  // first: it fixes how RapidJSON reports failures

#include <concepts>
#include <type_traits>

#include "vadiz/meta/json_archive.h"

namespace vadiz::config::detail {

struct FieldReader {
    cereal::JSONInputArchive& ar;

    template <class T>
    void operator()(const char* key, T& value) const {
        meta::readField(ar, key, value);
    }
};

struct FieldWriter {
    cereal::JSONOutputArchive& ar;

    template <class T>
    void operator()(const char* key, const T& value) const {
        meta::writeField(ar, key, value);
    }
};

}  // namespace vadiz::config::detail

// Opens the member list of `Type`: the body calls f("key", r.member) per member.
#define VADIZ_CONFIG_FIELDS(Type)                                        \
    template <class R, class F>                                         \
        requires std::same_as<std::remove_const_t<R>, Type>             \
    void fields(R& r, F&& f)

#define VADIZ_CONFIG_RECORD_JSON_IMPL(Type)                                          \
    void loadJson(cereal::JSONInputArchive& ar, Type& record) {                      \
        record = Type{};                                                             \
        fields(record, ::vadiz::config::detail::FieldReader{ar});                    \
    }                                                                                \
    void saveJson(cereal::JSONOutputArchive& ar, const Type& record) {               \
        fields(record, ::vadiz::config::detail::FieldWriter{ar});                    \
    }

#define VADIZ_CONFIG_RECORD_CEREAL_IMPL(Type)                                        \
    void load(cereal::JSONInputArchive& ar, Type& record) { loadJson(ar, record); } \
    void save(cereal::JSONOutputArchive& ar, const Type& record) { saveJson(ar, record); }
