// Opening the link's address and telling its listeners.
#include "shell/social_link.h"

#include "platform/backend/url_opener.h"

namespace dm {

void UrlLink::OnClick() {
  // The opener refuses (with a warning) an empty or unsafe address; the listeners run either way,
  // since the tap itself happened.
  UrlOpener::Open(_url);
  OnClickLink();
}

}  // namespace dm
