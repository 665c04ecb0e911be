#include "entry/recent_scopes.h"

#include <utility>

#include "commit/git_read.h"
#include "commit/git_runner.h"

namespace commitform {

// One read, or the scopes known already; what it finds is kept.
class RecentScopes::Reading : public CandidateRead {
 public:
  Reading(RecentScopes& scopes, std::unique_ptr<RecentScopesRead> read)
      : scopes_(scopes), read_(std::move(read)) {}

  int fd() const override { return read_ ? read_->fd() : -1; }

  std::optional<std::vector<std::string>> Continue() override {
    if (read_) {
      std::optional<std::vector<std::string>> got = read_->Continue();
      if (!got) return std::nullopt;
      // Stored only once complete; a read dropped earlier leaves the cache unset, and the next
      // Read starts afresh.
      scopes_.scopes_ = std::move(*got);
      // From here on fd() gives -1 and Continue answers from the cache.
      read_.reset();
    }
    return scopes_.scopes_.value_or(std::vector<std::string>());
  }

 private:
  // The RecentScopes must outlive this object.
  RecentScopes& scopes_;
  std::unique_ptr<RecentScopesRead> read_;
};

std::unique_ptr<CandidateRead> RecentScopes::Read() {
  if (scopes_) return std::make_unique<Reading>(*this, nullptr);
  std::unique_ptr<RecentScopesRead> read =
      RecentScopesRead::Start(ProcessGit());
  if (!read) {
    scopes_.emplace();
    return nullptr;
  }
  return std::make_unique<Reading>(*this, std::move(read));
}

}  // namespace commitform
