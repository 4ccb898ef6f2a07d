// What a list view's template item is made of: the builder that fills a fresh copy of it.
//
// The engine has no generic object copy, so a template under a list's content carries this
// component; the list makes a new object with the template's name and placement and lets the
// builder put the item's widgets on it.
#pragma once

#include <functional>
#include <string>

#include "platform/component.h"

namespace dm {

class ScrollItemTemplate : public Component {
 public:
  using Builder = std::function<void(SceneObject& item)>;

  void SetBuilder(Builder builder) { _builder = std::move(builder); }
  bool HasBuilder() const { return static_cast<bool>(_builder); }
  // A new active child of `parent` shaped like this template; nullptr when there is no builder.
  SceneObject* Instantiate(SceneObject& parent) const;
  std::string TypeName() const override { return "ScrollItemTemplate"; }

 private:
  Builder _builder;
};

}  // namespace dm
