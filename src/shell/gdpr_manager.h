// The consent gate: until the player has agreed once, the objects and components it lists stay
// inactive and disabled, so nothing is tracked and nothing is shown for money.
#pragma once

#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/object.h"
#include "platform/scene_object.h"

namespace dm {

class GDPRManager : public Component {
 public:
  static constexpr const char* GDPR_OK_KEY = "GDPR_OK";
  // Only the key's presence counts; this is the value the gate writes.
  static constexpr int GDPR_OK_VALUE = 0;

  // Set up by the scene, in this order.
  std::string TermsOfUseURL;
  std::string PrivacyPolicyURL;
  // When true the gate shows at every start, whatever is stored; accepting still stores the key.
  bool debug = false;
  std::vector<Ref<SceneObject>> StopSceneObjects;
  std::vector<Ref<Component>> StopComponent;

  std::string TypeName() const override { return "GDPRManager"; }

  void Start() override;

  // The accept button's handler: stores the consent, releases everything, hides the screen.
  void OKOnClick();
  // The link buttons' handlers: open their address and change nothing else.
  void TermsOfUseOnClick();
  void PrivacyPolicyOnClick();

  // Whether the store says the player has agreed.
  static bool HasConsent();

 private:
  void HoldBack();
  void Release();
};

}  // namespace dm
