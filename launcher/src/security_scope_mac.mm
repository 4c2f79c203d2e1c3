// Security-scoped access on macOS, through the URL the sandbox handed the app for the user's chosen file.
#include "launcher/security_scope.h"

#import <Foundation/Foundation.h>

namespace orvane {

SecurityScopedAccess::SecurityScopedAccess(const QUrl& url) : url_(url) {
  granted_ = [url_.toNSURL() startAccessingSecurityScopedResource];
}

SecurityScopedAccess::~SecurityScopedAccess() {
  if (granted_) [url_.toNSURL() stopAccessingSecurityScopedResource];
}

}  // namespace orvane
