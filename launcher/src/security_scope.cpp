// Security-scoped access outside macOS: there is no sandbox to ask, so nothing is granted or given back.
#include "launcher/security_scope.h"

namespace orvane {

SecurityScopedAccess::SecurityScopedAccess(const QUrl& url) : url_(url) {}

SecurityScopedAccess::~SecurityScopedAccess() = default;

}  // namespace orvane
