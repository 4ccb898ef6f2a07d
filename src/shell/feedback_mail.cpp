// Building the feedback e-mail's body and its mailto link.
#include "shell/feedback_mail.h"

#include "platform/backend/percent_encoding.h"
#include "platform/backend/system_info.h"
#include "platform/backend/system_language_name.h"

namespace dm {

// Gathers the device's facts, lays them out as the mail's plain-text body and packs that into a
// mailto link.
DeviceFacts DeviceFacts::OfThisDevice() {
  return {SystemInfo::DeviceModel(), SystemInfo::OperatingSystem(), SystemLanguageName(SystemInfo::SystemLanguage())};
}

std::string FeedbackMail::Body(const DeviceFacts& facts) {
  std::string body;
  body += std::string(NL) + NL;
  body += std::string(29, '-') + NL + NL;
  body += "Device   : " + facts.model + NL;
  body += "OS       : " + facts.operatingSystem + NL;
  body += std::string("Ver      : ") + VERSION + NL;
  body += "Language : " + facts.language + NL;
  return body;
}

std::string FeedbackMail::Url(const std::string& address, const DeviceFacts& facts) {
  // Subject and body are encoded so that spaces, line breaks or an "&" in a device name cannot
  // break the query; the address goes in as given.
  return "mailto:" + address + "?subject=" + PercentEncode(SUBJECT) + "&body=" + PercentEncode(Body(facts));
}

}  // namespace dm
