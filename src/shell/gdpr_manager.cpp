// Holding back and releasing the listed objects and components, and storing the consent.
#include "shell/gdpr_manager.h"

#include "platform/backend/url_opener.h"
#include "platform/log.h"
#include "platform/services/key_value_store.h"

namespace dm {

bool GDPRManager::HasConsent() { return Prefs::Store().HasKey(GDPR_OK_KEY); }

void GDPRManager::Start() {
  if (!HasConsent() || debug) {
    Log::Info("GDPRManager: waiting for consent; " + std::to_string(StopSceneObjects.size()) + " objects and " +
              std::to_string(StopComponent.size()) + " components held back");
    HoldBack();
    return;
  }
  Release();
  Owner().SetActive(false);
}

void GDPRManager::OKOnClick() {
  Prefs::Store().SetInt(GDPR_OK_KEY, GDPR_OK_VALUE);
  Log::Info("GDPRManager: consent given");
  Release();
  Owner().SetActive(false);
}

void GDPRManager::TermsOfUseOnClick() { UrlOpener::Open(TermsOfUseURL); }

void GDPRManager::PrivacyPolicyOnClick() { UrlOpener::Open(PrivacyPolicyURL); }

// A listed object or component that is gone (destroyed as a second copy, say) is simply skipped.
void GDPRManager::HoldBack() {
  for (const Ref<SceneObject>& object : StopSceneObjects) {
    if (SceneObject* live = object.Get()) live->SetActive(false);
  }
  for (const Ref<Component>& component : StopComponent) {
    if (Component* live = component.Get()) live->SetEnabled(false);
  }
}

void GDPRManager::Release() {
  for (const Ref<SceneObject>& object : StopSceneObjects) {
    if (SceneObject* live = object.Get()) live->SetActive(true);
  }
  for (const Ref<Component>& component : StopComponent) {
    if (Component* live = component.Get()) live->SetEnabled(true);
  }
}

}  // namespace dm
