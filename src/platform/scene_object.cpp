// Scene tree operations: activation, parenting, sibling order, lookup.
#include "platform/scene_object.h"

#include <algorithm>

#include "platform/component.h"
#include "platform/engine.h"

namespace dm {

// Keeps the scene tree consistent while objects are switched, moved and looked up. Each node is
// owned by its parent's child list or, without a parent, by the engine's root list, so moving it
// means transferring that ownership. The effective active state is cached per node and pushed down
// the tree by RefreshActiveInHierarchy, which tells the engine about each living component
// affected. Changes to activation, parent or order also call RectTransform::Touch.
SceneObject::SceneObject(Engine& engine, std::string name)
    : _engine(engine), _name(std::move(name)), _transform(*this) {}

SceneObject::~SceneObject() = default;

std::string SceneObject::Path() const {
  if (!_parent) return _name;
  return _parent->Path() + "/" + _name;
}

void SceneObject::SetActive(bool active) {
  if (_activeSelf == active) return;
  _activeSelf = active;
  RectTransform::Touch();
  RefreshActiveInHierarchy();
}

void SceneObject::RefreshActiveInHierarchy() {
  const bool now = _activeSelf && (!_parent || _parent->_activeInHierarchy);
  // Descendants depend on this node only through the cached value, so an unchanged result ends the
  // walk here. A child switched on under an inactive parent stays inactive and triggers no
  // callbacks.
  if (now == _activeInHierarchy) return;
  _activeInHierarchy = now;
  // Components of this object first, then children, like a scene's own activation order.
  for (size_t i = 0; i < _components.size(); ++i) {
    Component* c = _components[i].get();
    if (!c->IsAlive()) continue;
    if (now) {
      _engine.OnComponentActivated(c);
    } else {
      _engine.OnComponentDeactivated(c);
    }
    if (!IsAlive()) return;  // a callback destroyed us
  }
  for (size_t i = 0; i < _children.size(); ++i) {
    _children[i]->RefreshActiveInHierarchy();
    if (!IsAlive()) return;
  }
}

void SceneObject::AttachComponent(std::unique_ptr<Component> component) {
  Component* raw = component.get();
  // Owner and storage are set before registration, so the engine receives a component that already
  // belongs to its object.
  raw->_owner = this;
  _components.push_back(std::move(component));
  _engine.RegisterComponent(raw);
}

void SceneObject::SetParent(SceneObject* parent, bool worldPositionStays) {
  if (parent == _parent) return;
  // Refuses a move under itself or one of its own descendants, which would form a cycle cut off
  // from the roots.
  if (parent && (parent == this || parent->IsDescendantOf(this))) return;
  // The world placement is read while the old parent still applies; after the move the same local
  // values would give a different result.
  const Vector3 worldPos = _transform.Position();
  const float worldRot = _transform.Rotation();
  const Vector3 worldScale = _transform.LossyScale();

  std::unique_ptr<SceneObject> self;
  _engine.RemoveFromContainer(this, self);
  // Without ownership there is nothing to move, and _parent has not been touched yet.
  if (!self) return;
  _parent = parent;
  if (parent) {
    parent->_children.push_back(std::move(self));
  } else {
    _engine._roots.push_back(std::move(self));
  }
  RectTransform::Touch();
  if (worldPositionStays) {
    const Vector3 parentScale = parent ? parent->_transform.LossyScale() : Vector3{1, 1, 1};
    // World scale 2 under a parent scale of 4 becomes local 0.5. A parent scale of 0 can't be
    // divided out, so the world value is used as it is.
    auto safeDiv = [](float a, float b) { return b != 0 ? a / b : a; };
    _transform.SetLocalScale({safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                              safeDiv(worldScale.z, parentScale.z)});
    _transform.SetRotation(worldRot);
    _transform.SetPosition(worldPos);
  }
  // The new parent may differ in active state, so this can activate or deactivate the whole
  // subtree. It runs last, when the links and placement are final.
  RefreshActiveInHierarchy();
}

int SceneObject::SiblingIndex() const {
  const auto& siblings = _parent ? _parent->_children : _engine._roots;
  for (size_t i = 0; i < siblings.size(); ++i) {
    if (siblings[i].get() == this) return static_cast<int>(i);
  }
  return -1;
}

void SceneObject::SetSiblingIndex(int index) {
  auto& siblings = _parent ? _parent->_children : _engine._roots;
  const int current = SiblingIndex();
  if (current < 0) return;
  // The upper bound can't be negative, since the object was just found in the list. With three
  // siblings, index 9 becomes 2.
  index = std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
  if (index == current) return;
  auto self = std::move(siblings[static_cast<size_t>(current)]);
  siblings.erase(siblings.begin() + current);
  // The index counts positions after the removal: moving A to 2 in A, B, C, D leaves B, C, D and
  // then gives B, C, A, D.
  siblings.insert(siblings.begin() + index, std::move(self));
  RectTransform::Touch();
}

void SceneObject::SetAsLastSibling() {
  const auto& siblings = _parent ? _parent->_children : _engine._roots;
  SetSiblingIndex(static_cast<int>(siblings.size()) - 1);
}

SceneObject* SceneObject::Find(std::string_view path) const {
  const SceneObject* node = this;
  // Takes one name per round: "Footer/BtnNext" looks for Footer among the children, then for
  // BtnNext below it. Only the first living match is followed, so a later sibling of the same name
  // is not tried. An empty path leaves node at this object and yields nullptr.
  while (!path.empty() && node) {
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    const SceneObject* next = nullptr;
    for (const auto& child : node->_children) {
      if (child->IsAlive() && child->_name == head) {
        next = child.get();
        break;
      }
    }
    node = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<SceneObject*>(node == this ? nullptr : node);
}

SceneObject* SceneObject::FindDeep(std::string_view name, bool includeInactive) {
  // The whole branch can be skipped, because nothing below an inactive object is active in the
  // hierarchy.
  if (!includeInactive && !_activeInHierarchy) return nullptr;
  if (_name == name) return this;
  for (const auto& child : _children) {
    if (SceneObject* found = child->FindDeep(name, includeInactive)) return found;
  }
  return nullptr;
}

bool SceneObject::IsDescendantOf(const SceneObject* ancestor) const {
  for (const SceneObject* p = _parent; p; p = p->_parent) {
    if (p == ancestor) return true;
  }
  return false;
}

void SceneObject::MarkDestroyedRecursive() {
  // Children are marked before their parent, so the marking runs from the leaves up.
  for (auto& child : _children) child->MarkDestroyedRecursive();
  MarkDestroyed();
}

}  // namespace dm
