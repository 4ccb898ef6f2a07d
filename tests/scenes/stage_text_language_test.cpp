// The stage captions read at one size and fit their line in both languages; the loading scene
// speaks the player's language.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/ui/text.h"
#include "scenes/game_scene.h"
#include "scenes/stage_caption.h"
#include "support/game_fixture.h"

namespace dm {
namespace {

// Loads the game's content once per language and reads labels out of the scene, checking captions
// by their measured size and the loading scene by its letters. StartIn replaces the session on
// each pass, so the tests look every label up again instead of keeping a Text pointer from the
// pass before.
class StageTextLanguageTest : public test::GameFixture {
 protected:
  void StartIn(const char* scene, bool japanese) {
    // Stored before the session is built, so the session finds the value in place from its first
    // frame.
    prefs.Store().SetInt(GDPRManager::GDPR_OK_KEY, GDPRManager::GDPR_OK_VALUE);
    content = GameContent::Load(DOODLEMERE_ASSET_DIR, japanese, 1);
    session = std::make_unique<GameSession>(backend, content, 60.0f);
    session->GetEngine().LoadScene(scene);
    session->RunFor(0.1);
  }
  // Gives null both for a missing object and for one without a Text, so callers assert before they
  // read it.
  const Text* TextOf(const std::string& name) {
    SceneObject* object = session->GetEngine().FindObject(name, false);
    return object ? object->GetComponent<Text>() : nullptr;
  }
  std::shared_ptr<const GameContent> content;
};

// Looks for ASCII letters only. In UTF-8 the bytes of a Japanese character all lie above the ASCII
// range, so none of them can pass for a letter.
bool HasLatinLetter(const std::string& text) {
  for (char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  }
  return false;
}

TEST_F(StageTextLanguageTest, EveryCaptionFitsItsLineAtTheOneCaptionSize) {
  for (const bool japanese : {false, true}) {
    SCOPED_TRACE(japanese ? "Japanese" : "English");
    StartIn(kGameSceneName, japanese);
    ASSERT_FALSE(content->catalog.stages.empty());
    for (const StageDefinition& stage : content->catalog.stages) {
      for (const char* kind : {"TelopBefore", "TelopAfter"}) {
        char name[48];
        // The id is padded to three digits: stage 7 gives "TelopBefore007".
        std::snprintf(name, sizeof(name), "%s%03d", kind, stage.id);
        const Text* caption = TextOf(name);
        ASSERT_NE(caption, nullptr) << name;
        EXPECT_FLOAT_EQ(caption->fontSize, kStageCaptionFontSize) << name;
        const Vector2 size = caption->PreferredSize();
        EXPECT_LE(size.x, kStageCaptionBox.x) << name << " \"" << caption->GetText() << "\" is too long for one line";
        EXPECT_LE(size.y, kStageCaptionBox.y) << name;
        // An empty caption would pass both upper limits, so the width must also be above zero.
        EXPECT_GT(size.x, 0) << name << " is empty";
      }
    }
  }
}

TEST_F(StageTextLanguageTest, TheLoadingSceneSpeaksThePlayersLanguage) {
  for (const bool japanese : {false, true}) {
    SCOPED_TRACE(japanese ? "Japanese" : "English");
    StartIn(kLoadingSceneName, japanese);
    for (const char* name : {"Subtitle", "Loading"}) {
      const Text* label = TextOf(name);
      ASSERT_NE(label, nullptr) << name;
      ASSERT_FALSE(label->GetText().empty()) << name;
      EXPECT_EQ(HasLatinLetter(label->GetText()), !japanese) << name << ": \"" << label->GetText() << "\"";
    }
    const Text* title = TextOf("Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetText(), "Doodlemere") << "the game's name stays as it is";
  }
}

}  // namespace
}  // namespace dm
