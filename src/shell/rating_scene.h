// The rating panel's place on the stage screen: a star card over a dimmed screen, lent to the
// desktop review service as its review dialog.
#pragma once

namespace dm {

class RatingPanel;
class Settings;
struct SceneKit;

// The store pages and the support address come from `settings`.
RatingPanel* BuildRatingScene(SceneKit& kit, const Settings& settings, bool japanese);

}  // namespace dm
