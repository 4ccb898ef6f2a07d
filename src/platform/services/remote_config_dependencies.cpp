// The dependency check of the remote-configuration service: libcurl and the protocols it must speak.
#include "platform/services/remote_config_dependencies.h"

#include <string>

#include <curl/curl.h>

#include "platform/services/remote_config_download.h"

namespace dm {

// Decides whether the service can run by asking the linked libcurl which protocols it speaks, and
// gives each status a name. The check initialises libcurl through CurlReady first and then scans
// the protocol list; it yields only Available or UnavailableMissing, though the other statuses
// have names here too. A value outside the enum is named UnavailableOther.
std::string_view DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableUpdateRequired: return "UnavailableUpdateRequired";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  return "UnavailableOther";
}

DependencyStatus CheckRemoteConfigDependencies() {
  if (!CurlReady()) return DependencyStatus::UnavailableMissing;
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  bool http = false, https = false;
  // The list ends with a null pointer. A null info skips the loop and is reported as
  // UnavailableMissing below. Names are lowered before comparing, so "HTTPS" counts as https.
  for (const char* const* p = info ? info->protocols : nullptr; p && *p; ++p) {
    std::string name = *p;
    for (char& c : name) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    http = http || name == "http";
    https = https || name == "https";
  }
  if (!info || !http || !https) return DependencyStatus::UnavailableMissing;
  return DependencyStatus::Available;
}

}  // namespace dm
