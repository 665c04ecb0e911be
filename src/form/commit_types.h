#ifndef COMMITFORM_FORM_COMMIT_TYPES_H_
#define COMMITFORM_FORM_COMMIT_TYPES_H_

#include <array>
#include <string_view>

namespace commitform {

// One entry of the commit type menu: the keyword written into the message and
// the text shown beside it.
struct CommitType {
  std::string_view Name;
  std::string_view Description;
};

// The menu, in the order shown; an entry's number is its index plus one.
inline constexpr std::array<CommitType, 8> CommitTypes = {{
    {"feat", "新的功能"},
    {"fix", "修补错误"},
    {"docs", "文档修改"},
    {"style", "格式变化"},
    {"refactor", "重构代码"},
    {"perf", "性能提高"},
    {"test", "测试用例"},
    {"chore", "构建变动"},
}};

// The entry named exactly `name`; nullptr when none is.
constexpr const CommitType* CommitTypeNamed(std::string_view name) {
  for (const CommitType& type : CommitTypes) {
    if (type.Name == name) return &type;
  }
  return nullptr;
}

}  // namespace commitform

#endif  // COMMITFORM_FORM_COMMIT_TYPES_H_
