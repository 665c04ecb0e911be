#ifndef COMMITFORM_FORM_MESSAGE_FIELDS_H_
#define COMMITFORM_FORM_MESSAGE_FIELDS_H_

#include <array>
#include <cstddef>
#include <string_view>

namespace commitform {

// The six answers of a commit message, in the order they are asked and laid
// out. Both sides build on this table and not on each other: the commit side
// lays a message out and reads one back by it (commit/message.h,
// commit/message_parse.h), and the questionnaire asks by it, adding only what
// is its own, the prompts and the type's menu (questionnaire/questions.h).
enum class Field { kType, kScope, kSubject, kBody, kBreakingChange, kCloses };

inline constexpr size_t kFieldCount = 6;

inline constexpr std::array<Field, kFieldCount> kFields = {
    Field::kType, Field::kScope,          Field::kSubject,
    Field::kBody, Field::kBreakingChange, Field::kCloses,
};

// One value for each field, for what the questions hold per field beside
// the answers themselves (the answers are a Commit, form/commit.h).
template <typename T>
struct PerField {
  T& operator[](Field field) { return values[static_cast<size_t>(field)]; }
  const T& operator[](Field field) const {
    return values[static_cast<size_t>(field)];
  }
  bool operator==(const PerField&) const = default;

  std::array<T, kFieldCount> values{};
};

// Where an answer goes in the message, which also says how it is asked.
enum class Place {
  // A part of the first line: required, and one line, since a line break
  // would end the first line.
  kHeader,
  // A paragraph after it: optional (left out with its prefix when it has no
  // answer), and may hold line breaks.
  kParagraph,
};

// How one answer is laid out: `before`, the answer, `after`. A paragraph
// with a text before it is a footer, and is found again by that prefix; the
// paragraph without one is whatever comes before the first footer.
struct FieldLayout {
  Field field;
  Place place;
  std::string_view before;
  std::string_view after;
};

// "<type>(<scope>): <subject>\n\n<body>\n\nBREAKING CHANGE: <text>\n\n"
// "Closes fix <closes>": the last paragraph has no line feed after it.
inline constexpr std::array<FieldLayout, kFieldCount> kFieldLayouts = {{
    {Field::kType, Place::kHeader, "", "("},
    {Field::kScope, Place::kHeader, "", "): "},
    {Field::kSubject, Place::kHeader, "", "\n\n"},
    {Field::kBody, Place::kParagraph, "", "\n\n"},
    {Field::kBreakingChange, Place::kParagraph, "BREAKING CHANGE: ", "\n\n"},
    {Field::kCloses, Place::kParagraph, "Closes fix ", ""},
}};

constexpr const FieldLayout& LayoutOf(Field field) {
  return kFieldLayouts[static_cast<size_t>(field)];
}

constexpr bool IsRequired(Field field) {
  return LayoutOf(field).place == Place::kHeader;
}

constexpr bool IsOneLine(Field field) {
  return LayoutOf(field).place == Place::kHeader;
}

static_assert(
    [] {
      for (size_t i = 0; i < kFieldCount; ++i) {
        if (kFields[i] != static_cast<Field>(i)) return false;
        if (kFieldLayouts[i].field != kFields[i]) return false;
      }
      return true;
    }(),
    "the tables list the fields in the order of Field");

}  // namespace commitform

#endif  // COMMITFORM_FORM_MESSAGE_FIELDS_H_
