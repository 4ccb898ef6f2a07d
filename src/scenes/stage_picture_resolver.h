// Turns the stage pictures' resource paths ("Stages/007_Before", "Stages/007_After") into picture
// objects, each with the stage's blinking eyes laid over it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "scenes/game_content.h"

namespace dm {

class SceneObject;

struct StagePictureName {
  int id = 0;
  bool after = false;  // the solved picture
};

class StagePictureResolver {
 public:
  explicit StagePictureResolver(std::shared_ptr<const GameContent> content) : _content(std::move(content)) {}

  // "Stages/" + the id's digits + "_Before" or "_After"; anything else is not a stage picture.
  static std::optional<StagePictureName> Parse(const std::string& resourcePath);

  // The picture stretched over `parent`, or nullptr when the path is not a stage picture or its file
  // is missing (the caller reports it).
  SceneObject* operator()(const std::string& resourcePath, SceneObject* parent) const;

 private:
  std::shared_ptr<const GameContent> _content;
};

}  // namespace dm
