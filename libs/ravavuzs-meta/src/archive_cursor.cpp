#include "vadiz/meta/archive_cursor.h"

#include <cstring>

namespace vadiz::meta {
namespace {

// cereal 1.3 keeps these members private. Naming a member in an explicit
// instantiation is exempt from access checks, which is the one standard way
// to take its address; each Tag's friend then hands the pointer out.
template <class Tag, auto Member>
struct Grant {
  friend constexpr auto memberOf(Tag) { return Member; }
};

struct DocumentTag {
  friend constexpr auto memberOf(DocumentTag);
};
struct StackTag {
  friend constexpr auto memberOf(StackTag);
};
struct NextNameTag {
  friend constexpr auto memberOf(NextNameTag);
};
struct IndexTag {
  friend constexpr auto memberOf(IndexTag);
};

template struct Grant<DocumentTag, &cereal::JSONInputArchive::itsDocument>;
template struct Grant<StackTag, &cereal::JSONInputArchive::itsIteratorStack>;
template struct Grant<NextNameTag, &cereal::JSONInputArchive::itsNextName>;
template struct Grant<IndexTag, &cereal::JSONInputArchive::Iterator::itsIndex>;

rapidjson::Document& documentOf(cereal::JSONInputArchive& ar) { return ar.*memberOf(DocumentTag{}); }
auto& stackOf(cereal::JSONInputArchive& ar) { return ar.*memberOf(StackTag{}); }
const char*& nextNameOf(cereal::JSONInputArchive& ar) { return ar.*memberOf(NextNameTag{}); }
template <class Iterator>
std::size_t& indexOf(Iterator& iterator) {
  return iterator.*memberOf(IndexTag{});
}

}  // namespace

const rapidjson::Value& currentNode(cereal::JSONInputArchive& ar) {
  auto& stack = stackOf(ar);
  // A node's parent stays on the entered value until the node is finished.
  if (stack.size() <= 1) return documentOf(ar);
  return stack[stack.size() - 2].value();
}

const rapidjson::Value* findMember(cereal::JSONInputArchive& ar, const char* key) {
  auto& top = stackOf(ar).back();
  // The member at the reading position first: the texts we read mostly come
  // in the order we read them.
  if (const char* name = top.name(); name != nullptr && std::strcmp(name, key) == 0) return &top.value();
  const rapidjson::Value& node = currentNode(ar);
  if (!node.IsObject()) return nullptr;
  // Equal as C strings, as cereal's own search compares names (a name with
  // an embedded NUL matches up to it), but decided on the stored length
  // first: absent keys are the common case and cost a scan of every member.
  const std::size_t length = std::strlen(key);
  for (auto it = node.MemberBegin(); it != node.MemberEnd(); ++it) {
    const std::size_t nameLength = it->name.GetStringLength();
    const char* name = it->name.GetString();
    if ((nameLength == length || (nameLength > length && name[length] == '\0')) &&
        std::memcmp(name, key, length) == 0) {
      return &it->value;
    }
  }
  return nullptr;
}

ArchivePosition archivePosition(cereal::JSONInputArchive& ar) {
  auto& stack = stackOf(ar);
  return ArchivePosition{stack.size(), indexOf(stack.back()), nextNameOf(ar)};
}

void rewindArchive(cereal::JSONInputArchive& ar, const ArchivePosition& position) {
  auto& stack = stackOf(ar);
  if (position.depth == 0 || position.depth > stack.size()) return;
  stack.resize(position.depth);
  indexOf(stack.back()) = position.index;
  nextNameOf(ar) = position.pendingName;
}

void adoptDocument(cereal::JSONInputArchive& ar, rapidjson::Document& document) {
  // The text cereal's constructor would refuse a scalar root with; checked
  // before anything changes, so the archive keeps a usable document.
  if (!document.IsObject() && !document.IsArray()) {
    throw cereal::RapidJSONException("rapidjson internal assertion failure: IsObject()");
  }
  rapidjson::Document& own = documentOf(ar);
  auto& stack = stackOf(ar);
  stack.clear();
  own.Swap(document);
  nextNameOf(ar) = nullptr;
  if (own.IsArray()) {
    stack.emplace_back(own.Begin(), own.End());
  } else {
    stack.emplace_back(own.MemberBegin(), own.MemberEnd());
  }
}

}  // namespace vadiz::meta
