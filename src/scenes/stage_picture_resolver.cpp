// Building a stage picture with its faces.
#include "scenes/stage_picture_resolver.h"

#include <charconv>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/anim/animator.h"
#include "platform/scene_object.h"
#include "scenes/scene_kit.h"
#include "stage/face_anim.h"

namespace dm {
namespace {

// Turns a stage picture's resource path into an object laid over its parent. The call operator
// parses the path, checks that the file exists, builds the picture and then adds a pair of
// blinking eyes for each face the catalog lists for that id. The open and closed eyes are sibling
// children, and the blink tracks refer to them by name, so the names must stay in step.
void AddFace(SceneKit& kit, SceneObject* picture, const StageFace& face) {
  // Face centres count down from the picture's top-left corner, hence the negated y: a centre of
  // (300, 200) is placed at (300, -200).
  SceneObject* eyes = kit.Node(picture, "Eyes", {0, 1}, {face.width, face.width / 2}, {face.center.x, -face.center.y});
  SceneObject* open = kit.Stretched(eyes, "Open");
  kit.Picture(open, std::string(kStageFolder) + "/faces/eyes_open.svg");
  SceneObject* closed = kit.Stretched(eyes, "Closed");
  kit.Picture(closed, std::string(kStageFolder) + "/faces/eyes_closed.svg");
  closed->SetActive(false);
  auto* animator = eyes->AddComponent<Animator>();
  AnimatorState blink;
  blink.name = "Blink";
  blink.length = 3.2f;
  blink.tracks.push_back({"Open", AnimatedProperty::Active, {{0, 1}, {2.95f, 1}, {2.96f, 0}, {3.2f, 0}}});
  // Mirrors the track above key for key, so exactly one pair shows: open until 2.95, closed from
  // 2.96 to 3.2.
  blink.tracks.push_back({"Closed", AnimatedProperty::Active, {{0, 0}, {2.95f, 0}, {2.96f, 1}, {3.2f, 1}}});
  animator->AddState(blink);
  // Each face runs out of step with the next by its own offset.
  auto* group = eyes->AddComponent<FaceGroup>();
  auto* own = eyes->AddComponent<FaceAnim>();
  own->Offset = face.offset;
  group->_parent = own;
}

}  // namespace

std::optional<StagePictureName> StagePictureResolver::Parse(const std::string& resourcePath) {
  std::string_view rest(resourcePath);
  const std::string prefix = std::string(kStageFolder) + "/";
  if (!rest.starts_with(prefix)) return std::nullopt;
  rest.remove_prefix(prefix.size());
  StagePictureName name;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), name.id);
  // from_chars accepts a minus sign, so "-7_Before" is refused here; an id too large for int
  // arrives as an error.
  if (error != std::errc() || end == rest.data() || rest.front() == '-' || rest.front() == '+') return std::nullopt;
  const std::string_view kind = rest.substr(static_cast<size_t>(end - rest.data()));
  if (kind == "_Before") return name;
  if (kind == "_After") {
    name.after = true;
    return name;
  }
  return std::nullopt;
}

SceneObject* StagePictureResolver::operator()(const std::string& resourcePath, SceneObject* parent) const {
  if (!parent) return nullptr;
  const std::optional<StagePictureName> name = Parse(resourcePath);
  if (!name) return nullptr;
  std::error_code error;
  // Tested before anything is built, so a failure leaves no half-made object under the parent.
  if (!std::filesystem::is_regular_file(StagePictureFile(_content->assetDir, resourcePath), error)) return nullptr;

  SceneKit kit{parent->GetEngine(), _content->assetDir};
  SceneObject* picture = kit.Stretched(parent, resourcePath.substr(resourcePath.find('/') + 1));
  kit.Picture(picture, resourcePath + ".svg");
  // A stage absent from the catalog still gets its picture, only without eyes.
  if (const StageDefinition* stage = _content->catalog.Find(name->id)) {
    for (const StageFace& face : stage->faces) AddFace(kit, picture, face);
  }
  return picture;
}

}  // namespace dm
