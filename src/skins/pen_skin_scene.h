// Builds the pen skins' objects of the stage screen: the setter, the collection button that shows
// the selected skin and opens the collection screen, and the get panel that announces a skin won
// as a present.
#pragma once

namespace dm {

class Button;
class CollectionList;
class Image;
class SceneObject;
class SkinGetPanel;
class SkinImageSetter;
struct SceneKit;

struct PenSkinScene {
  SkinImageSetter* setter = nullptr;
  Button* collectionButton = nullptr;
  SkinGetPanel* getPanel = nullptr;
  CollectionList* collection = nullptr;
};

// `penCursor` is the pen's picture that follows the pointer; it shows the selected skin. The get
// panel is a popup of its own above the HUD and the page-turn book, hidden until a present is won.
PenSkinScene BuildPenSkinScene(SceneKit& kit, SceneObject* hud, Image* penCursor, bool japanese);

}  // namespace dm
