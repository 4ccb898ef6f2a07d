// Packaged resources: scene-object templates loaded by path (e.g. "Stages/007_Before").
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace dm {

class SceneObject;

class Resources {
 public:
  // Builds the object for `path` under `parent`, or returns nullptr when it does not know the path.
  using Resolver = std::function<SceneObject*(const std::string& path, SceneObject* parent)>;

  static void AddResolver(Resolver resolver);
  static void ClearResolvers();
  // Asks the resolvers in order; a path no resolver knows logs an error and gives nullptr.
  static SceneObject* Instantiate(const std::string& path, SceneObject* parent);
};

}  // namespace dm
