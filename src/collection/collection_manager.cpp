// The collection screen's wiring to the pen skins and to the rewarded ad.
#include "collection/collection_manager.h"

#include "ads/reward_integrator.h"
#include "analytics/analytics_event_sender.h"
#include "collection/collection_genre.h"
#include "platform/log.h"
#include "skins/skin_image_setter.h"

namespace dm {

// Joins the pen skins and the tile pages with streams running both ways. Start fills the genre
// from the setter's current state, then passes the setter's selection and unlock changes to the
// tiles, and selection taps back to the setter. An advertisement tap goes through OnActivated to
// GrantSkin, which changes the setter only; the tiles follow through the streams Start connected.
// If the setter or the genre is missing, nothing is subscribed.
void CollectionManager::Start() {
  SkinImageSetter* setter = _skinImageSetter.Get();
  CollectionGenre* genre = _collectionGenre.Get();
  if (!setter || !genre) {
    Log::Error("CollectionManager: the pen skins or the collection's pages are missing; the collection screen stays empty");
    return;
  }
  genre->Init(setter->SkinSetList(), setter->UnlockedStates(), setter->SelectedSkinId());

  const Ref<CollectionGenre> genreRef(genre);
  const Ref<SkinImageSetter> setterRef(setter);
  const Ref<CollectionManager> self(this);
  setter->OnSelectedIdChanged()
      .Subscribe([genreRef](const int& id) {
        if (CollectionGenre* g = genreRef.Get()) g->SelectItem(id);
      })
      .AddTo(&Owner());
  setter->OnUnlockedStatesChanged()
      .Subscribe([genreRef](const SkinImageSetter::UnlockMap& states) {
        if (CollectionGenre* g = genreRef.Get()) g->SetUnlockState(states);
      })
      .AddTo(&Owner());
  genre->OnSelected()
      .Subscribe([setterRef](const int& id) {
        if (SkinImageSetter* s = setterRef.Get()) s->Select(id);
      })
      .AddTo(&Owner());
  genre->OnActivated()
      .Subscribe([self](const int& id) {
        if (CollectionManager* manager = self.Get()) manager->OnActivated(id);
      })
      .AddTo(&Owner());
}

void CollectionManager::OnActivated(int id) {
  Log::Info("Collection OnActivated");
  const Ref<CollectionManager> self(this);
  // Holds a Ref and a copy of the id, so a payout arriving after this component has gone does
  // nothing.
  auto pay = [self, id] {
    if (CollectionManager* manager = self.Get()) manager->GrantSkin(id);
  };
  if (RewardIntegrator* integrator = RewardIntegrator::SingletonPtr()) {
    integrator->ShowReward(pay);
  } else {
    Log::Warning("CollectionManager: no rewarded-ad wrapper; the skin is given without an ad");
    // Runs the same callback at once, so both routes grant the skin in the same way.
    pay();
  }
}

void CollectionManager::GrantSkin(int id) {
  Log::Info("Collection OnActivated ShowReward");
  // Fetched anew here because the setter may have gone between the tap and the payout.
  SkinImageSetter* setter = _skinImageSetter.Get();
  if (!setter) {
    Log::Error("CollectionManager: the pen skins are gone; the rewarded skin " + std::to_string(id) + " is not given");
    return;
  }
  // Unlocking comes first, so the skin is no longer locked when it is selected.
  setter->Unlock(id);
  setter->Select(id);
  if (AnalyticsEventSender* analytics = AnalyticsEventSender::Instance()) analytics->PostEventOnPenSkinRWD();
}

}  // namespace dm
