// A button that opens an address: the settings panel's link to the game's social-media page.
#pragma once

#include <string>

#include "platform/callback_list.h"
#include "platform/component.h"

namespace dm {

class UrlLink : public Component {
 public:
  // Set up by the scene: the address to open (for the social link, the settings' social page).
  std::string _url;

  // Run after the address has been opened, on every tap. It starts with one empty entry, so running
  // it is always safe.
  CallbackList<> OnClickLink;

  UrlLink() { OnClickLink.Add([] {}); }

  std::string TypeName() const override { return "UrlLink"; }

  // The tap handler: opens the address with the URL opener, then runs OnClickLink.
  void OnClick();
};

}  // namespace dm
