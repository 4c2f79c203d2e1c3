// Access to a file the user chose, which a sandboxed macOS app must ask for; elsewhere every file is open to us.
#pragma once

#include <QUrl>

namespace orvane {

// Asks for access to `url` on creation and gives it back on destruction when it was granted.
class SecurityScopedAccess {
 public:
  explicit SecurityScopedAccess(const QUrl& url);
  ~SecurityScopedAccess();
  SecurityScopedAccess(const SecurityScopedAccess&) = delete;
  SecurityScopedAccess& operator=(const SecurityScopedAccess&) = delete;

  bool granted() const { return granted_; }

 private:
  QUrl url_;
  bool granted_ = false;
};

}  // namespace orvane
