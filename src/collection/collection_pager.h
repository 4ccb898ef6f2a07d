// Turns the collection screen's pages: one page shown at a time, the previous and next buttons
// shown only where there is a page to go to, and a dot per page with the current one filled.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/render/geometry.h"

namespace dm {

class Button;
class Image;

class CollectionPager : public Component {
 public:
  // Set up by the scene.
  std::vector<Ref<SceneObject>> _pages;
  std::vector<Ref<Image>> _dots;
  Ref<Button> _prevBtn;
  Ref<Button> _nextBtn;
  Color _dotOn = Color::Black();
  Color _dotOff = Color::White();

  void Awake() override;
  void Start() override;

  int PageIndex() const { return _index; }
  int PageCount() const { return static_cast<int>(_pages.size()); }
  // Shows page `index`, kept within the pages.
  void ShowPage(int index);

  std::string TypeName() const override { return "CollectionPager"; }

 private:
  int _index = 0;
};

}  // namespace dm
