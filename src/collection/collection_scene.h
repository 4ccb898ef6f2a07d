// Builds the collection screen of the stage screen: the panel with its pages of skin tiles, the page
// controls, the close button, the wiring to the pen skins and the collection's own stored state.
#pragma once

namespace dm {

class Button;
class CollectionList;
class CollectionManager;
class SkinImageSetter;
struct SceneKit;

struct CollectionScene {
  CollectionList* list = nullptr;
  CollectionManager* manager = nullptr;
};

// `openBtn` is the stage screen's collection button; the panel is hidden until it is tapped.
CollectionScene BuildCollectionScene(SceneKit& kit, SkinImageSetter* setter, Button* openBtn, bool japanese);

}  // namespace dm
