// What the consent gate holds back on the stage screen until the player agrees.
#pragma once

namespace dm {

class Engine;
class GDPRManager;

// Fills the gate's lists with the stage screen's trackers, advertising, remote settings and the
// stage flow, in the order they were created, so that a release starts them in their usual order.
// Call once the whole scene is built.
void ListHeldBackUntilConsent(GDPRManager& gate, Engine& engine);

}  // namespace dm
