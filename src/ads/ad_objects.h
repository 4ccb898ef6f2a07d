// Places the advertising managers in a scene being built: the ad manager (ad unit ids from the
// settings) and the rewarded-ad wrapper, each on a root object of its own, since surviving a
// scene load is decided per root. Copies left from an earlier scene stay; the new ones give way.
#pragma once

namespace dm {

class Engine;
class Settings;
class InterstitialTimer;

void AddAdvertisingObjects(Engine& engine, const Settings& settings);
// The interstitial timer belongs to the stage screen and lives with it.
InterstitialTimer* AddInterstitialTimer(Engine& engine);

}  // namespace dm
