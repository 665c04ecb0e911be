#include "form/commit.h"

#include <array>

namespace commitform {
namespace {

// Each field's answer, in the order of Field.
constexpr std::array<std::string Commit::*, kFieldCount> kAnswers = {
    &Commit::Type, &Commit::Scope,          &Commit::Subject,
    &Commit::Body, &Commit::BreakingChange, &Commit::Closes,
};

}  // namespace

std::string& Commit::operator[](Field field) {
  return this->*kAnswers[static_cast<size_t>(field)];
}

const std::string& Commit::operator[](Field field) const {
  return this->*kAnswers[static_cast<size_t>(field)];
}

}  // namespace commitform
