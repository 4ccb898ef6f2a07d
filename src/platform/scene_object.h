// A node of the scene tree: name, layer, active flag, placement, children and components.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/object.h"
#include "platform/reactive.h"
#include "platform/rect_transform.h"

namespace dm {

class Component;
class Engine;

class SceneObject : public Object {
 public:
  SceneObject(Engine& engine, std::string name);
  ~SceneObject() override;

  Engine& GetEngine() const { return _engine; }
  const std::string& Name() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }
  int Layer() const { return _layer; }
  void SetLayer(int layer) { _layer = layer; }
  // Slash-separated names from the root, e.g. "Canvas/Footer/BtnNext".
  std::string Path() const;

  bool ActiveSelf() const { return _activeSelf; }
  bool ActiveInHierarchy() const { return _activeInHierarchy; }
  void SetActive(bool active);

  RectTransform& Transform() { return _transform; }
  const RectTransform& Transform() const { return _transform; }

  SceneObject* Parent() const { return _parent; }
  const std::vector<std::unique_ptr<SceneObject>>& Children() const { return _children; }
  int ChildCount() const { return static_cast<int>(_children.size()); }
  SceneObject* Child(int index) const { return _children.at(static_cast<size_t>(index)).get(); }
  // Moves this object under `parent` (nullptr: to the scene's roots). With worldPositionStays the
  // object keeps its world position, rotation and scale.
  void SetParent(SceneObject* parent, bool worldPositionStays = true);
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  // Direct child by name, or a descendant by a slash-separated path.
  SceneObject* Find(std::string_view path) const;
  // First descendant (depth-first, this object included) with the name.
  SceneObject* FindDeep(std::string_view name, bool includeInactive = true);
  bool IsDescendantOf(const SceneObject* ancestor) const;

  // Defined in component.h, where Component is complete.
  template <class T, class... Args>
  T* AddComponent(Args&&... args);
  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false);
  // This object first, then descendants depth-first in sibling order.
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false);
  const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

  // Keeps a subscription until this object is destroyed (Subscription::AddTo uses it).
  void KeepSubscription(Subscription subscription) { _subscriptions.Add(std::move(subscription)); }

 private:
  friend class Engine;
  friend class Component;

  template <class T>
  void CollectComponents(std::vector<T*>& out, bool includeInactive);

  void AttachComponent(std::unique_ptr<Component> component);
  void RefreshActiveInHierarchy();
  void MarkDestroyedRecursive();

  Engine& _engine;
  std::string _name;
  int _layer = 0;
  bool _activeSelf = true;
  bool _activeInHierarchy = true;
  bool _survivor = false;
  bool _destroying = false;
  RectTransform _transform;
  SceneObject* _parent = nullptr;
  std::vector<std::unique_ptr<SceneObject>> _children;
  std::vector<std::unique_ptr<Component>> _components;
  CompositeSubscription _subscriptions;
};

}  // namespace dm
