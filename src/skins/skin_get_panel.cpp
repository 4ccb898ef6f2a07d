// The get panel: its picture and its closing button.
#include "skins/skin_get_panel.h"

namespace dm {

void SkinGetPanel::Start() {
  if (!_getBtn) return;
  const Ref<SceneObject> self(&Owner());
  _getBtn->OnClickAsObservable()
      .Subscribe([self] {
        if (self) self->SetActive(false);
      })
      .AddTo(&Owner());
}

void SkinGetPanel::SetSkinImage(const Sprite& sprite) {
  if (_skinImage) _skinImage->SetSprite(sprite);
}

}  // namespace dm
