#pragma once

// One list of keys per record or message, walked by three steps, so that the
// reader, the writer and the comparison can never disagree on a key or on the
// order of the keys:
//
//   template <> struct Fields<PeerId> {
//       template <class Step, class... R>
//       static void visit(Step& step, R&... r) {
//           step("id", r.id...);
//           step("type", r.type...);
//       }
//   };
//   void loadJson(meta::JsonInputArchive& ar, PeerId& r) { readFields(ar, r); }
//   void saveJson(meta::JsonOutputArchive& ar, const PeerId& r) { writeFields(ar, r); }
//
// Reading and writing go through meta::readField / meta::writeField (the
// optional rule, enumerations as text, failures as StructCerealizationError);
// comparing stops at the first difference. Internal to the signaling area;
// each specialization lives in the one source file that maps its type.
// Stateless; runs on the caller's thread.

// cereal must come before any RapidJSON header (it redefines RAPIDJSON_ASSERT).
#include <cereal/archives/json.hpp>

#include "vadiz/meta/json_archive.h"

namespace vadiz::signaling::detail {

template <class T>
struct Fields;

struct FieldReader {
    meta::JsonInputArchive& ar;

    template <class T>
    void operator()(const char* key, T& value) const
    {
        meta::readField(ar, key, value);
    }
};

struct FieldWriter {
    meta::JsonOutputArchive& ar;

    template <class T>
    void operator()(const char* key, const T& value) const
    {
        meta::writeField(ar, key, value);
    }
};

struct FieldComparer {
    bool equal = true;

    template <class T>
    void operator()(const char* /*key*/, const T& lhs, const T& rhs)
    {
        if (equal) equal = lhs == rhs;
    }
};

template <class T>
void readFields(meta::JsonInputArchive& ar, T& record)
{
    FieldReader step{ar};
    Fields<T>::visit(step, record);
}

template <class T>
void writeFields(meta::JsonOutputArchive& ar, const T& record)
{
    FieldWriter step{ar};
    Fields<T>::visit(step, record);
}

template <class T>
bool sameFields(const T& lhs, const T& rhs)
{
    FieldComparer step;
    Fields<T>::visit(step, lhs, rhs);
    return step.equal;
}

} // namespace vadiz::signaling::detail

// The three mapping operations of a record, or of a message of one category
// (envelope first), from its Fields list. Used inside namespace
// vadiz::signaling, after the Fields specialization.
#define VADIZ_RECORD_JSON(Record)                                        \
    void loadJson(meta::JsonInputArchive& ar, Record& record)            \
    {                                                                     \
        detail::readFields(ar, record);                                   \
    }                                                                     \
    void saveJson(meta::JsonOutputArchive& ar, const Record& record)     \
    {                                                                     \
        detail::writeFields(ar, record);                                  \
    }

#define VADIZ_MESSAGE_JSON(Class, Category)                              \
    void loadJson(meta::JsonInputArchive& ar, Class& message)            \
    {                                                                     \
        loadJson(ar, static_cast<Category&>(message));                   \
        detail::readFields(ar, message);                                  \
    }                                                                     \
    void saveJson(meta::JsonOutputArchive& ar, const Class& message)     \
    {                                                                     \
        writeEnvelope(ar, message);                                       \
        detail::writeFields(ar, message);                                 \
    }                                                                     \
    bool operator==(const Class& lhs, const Class& rhs)                  \
    {                                                                     \
        return sameEnvelope(lhs, rhs) && detail::sameFields(lhs, rhs);    \
    }
