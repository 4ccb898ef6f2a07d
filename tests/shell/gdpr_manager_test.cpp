// The consent gate on its own: what it holds back on a fresh store, with debug and with consent
// stored, how OK releases everything at once and stores the key, and that the links change nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/gdpr_manager.h"
#include "support/engine_fixture.h"
#include "support/memory_store.h"
#include "support/opened_urls.h"

namespace dm::test {
namespace {

// Sets counting components around the gate and reads after each frame which of them are active and
// have started. Build creates gate, targets and one unlisted probe in a single batch, and the Step
// that follows is the frame in which the gate's decision shows. ExpectHeldBack and ExpectRunning
// describe the two complete states; OKOnClick and one more Step lead from the first to the second.
// DestroyAll empties the scene but not the store, so a test can play the next start on the same
// data.
constexpr const char* kTerms = "https://legal.example.com/terms-under-test";
constexpr const char* kPrivacy = "https://legal.example.com/privacy-under-test";

// Counts its starts, so a test can tell held back from running.
class StartProbe : public Component {
 public:
  int starts = 0;
  void Start() override { ++starts; }
};

class GdprManagerTest : public EngineFixture {
 protected:
  // The gate first, then two listed objects, a listed component on an object that stays active,
  // and an unlisted probe that the gate must leave alone.
  void Build(bool debug) {
    // Stays open until Build returns, so the gate wakes with its addresses, debug flag and both
    // lists already filled in.
    CreationBatch batch(engine);
    screen = Create("ConsentScreen");
    gate = screen->AddComponent<GDPRManager>();
    gate->TermsOfUseURL = kTerms;
    gate->PrivacyPolicyURL = kPrivacy;
    gate->debug = debug;
    ads = Create("Ads")->AddComponent<StartProbe>();
    analytics = Create("Analytics")->AddComponent<StartProbe>();
    stageList = Create("Hud")->AddComponent<StartProbe>();
    wallet = Create("Wallet")->AddComponent<StartProbe>();
    gate->StopSceneObjects = {&ads->Owner(), &analytics->Owner()};
    // Listed as a component, so only its enabled flag may change; the Hud object around it stays
    // active, unlike the two objects above.
    gate->StopComponent = {stageList};
  }
  void DestroyAll() {
    std::vector<SceneObject*> roots;
    // The pointers are collected first, because destroying a root while walking engine.Roots()
    // could change the list under the loop.
    for (const auto& root : engine.Roots()) roots.push_back(root.get());
    for (SceneObject* root : roots) Destroy(root);
    Step();
  }
  void StoreConsent() { prefs.Store().SetInt(GDPRManager::GDPR_OK_KEY, GDPRManager::GDPR_OK_VALUE); }

  void ExpectHeldBack() {
    EXPECT_FALSE(ads->Owner().ActiveSelf());
    EXPECT_FALSE(analytics->Owner().ActiveSelf());
    EXPECT_FALSE(stageList->Enabled());
    EXPECT_TRUE(stageList->Owner().ActiveSelf()) << "a listed component's object stays as it is";
    EXPECT_EQ(ads->starts + analytics->starts + stageList->starts, 0) << "something held back has started";
    EXPECT_TRUE(screen->ActiveSelf()) << "the consent screen must stay up";
    // Also proves that the frame really ran; otherwise the zero starts above could just mean that
    // nothing had had its turn yet.
    EXPECT_EQ(wallet->starts, 1) << "what is not listed runs as usual";
  }
  void ExpectRunning() {
    EXPECT_TRUE(ads->Owner().ActiveSelf());
    EXPECT_TRUE(analytics->Owner().ActiveSelf());
    EXPECT_TRUE(stageList->Enabled());
    // Exactly 1, here and for the other two: released, and not started a second time by being
    // switched off and on.
    EXPECT_EQ(ads->starts, 1);
    EXPECT_EQ(analytics->starts, 1);
    EXPECT_EQ(stageList->starts, 1);
    EXPECT_FALSE(screen->ActiveSelf()) << "the consent screen must be gone";
  }

  ScopedMemoryPrefs prefs;
  SceneObject* screen = nullptr;
  Ref<GDPRManager> gate;
  Ref<StartProbe> ads, analytics, stageList, wallet;
};

TEST_F(GdprManagerTest, HoldsBackUntilConsentOrWithDebugAndReleasesInTheFrameItStartsOtherwise) {
  struct Case {
    const char* name;
    bool consentStored;
    bool debug;
    bool heldBack;
  };
  // All four combinations: the gate holds back when consent is missing or debug is set. Debug wins
  // over stored consent, as the last case shows.
  for (const Case& c : {Case{"fresh store", false, false, true}, Case{"consent stored", true, false, false},
                        Case{"fresh store, debug", false, true, true}, Case{"consent stored, debug", true, true, true}}) {
    SCOPED_TRACE(c.name);
    prefs.Store().Clear();
    if (c.consentStored) StoreConsent();
    Build(c.debug);
    Step();
    if (c.heldBack) {
      ExpectHeldBack();
      // Time alone must not open the gate.
      RunFor(2.0);
      ExpectHeldBack();
    } else {
      // Only one Step has run since Build, so with consent stored the release may not cost a
      // further frame.
      ExpectRunning();
    }
    DestroyAll();
  }
}

TEST_F(GdprManagerTest, OkStoresTheKeyAndStartsEverythingInTheNextFrameAlsoWithDebug) {
  for (const bool debug : {false, true}) {
    SCOPED_TRACE(debug ? "debug" : "no debug");
    prefs.Store().Clear();
    Build(debug);
    Step();
    ExpectHeldBack();
    gate->OKOnClick();
    // The key is checked before the next Step, so the click itself must have stored it and consent
    // does not depend on another frame running.
    EXPECT_TRUE(prefs.Store().HasKey(GDPRManager::GDPR_OK_KEY));
    // Pins the stored type as well as the value, since a later start reads the key back as an
    // integer.
    EXPECT_EQ(prefs.Store().TypeOf(GDPRManager::GDPR_OK_KEY), KeyValueStore::Type::Int);
    EXPECT_EQ(prefs.Store().GetInt(GDPRManager::GDPR_OK_KEY, -1), GDPRManager::GDPR_OK_VALUE);
    Step();
    ExpectRunning();

    // The next start: released at once without debug, shown again with it.
    DestroyAll();
    // The store is not cleared here, so this start finds the consent that the click stored. The
    // probes are new and count from 0 again.
    Build(debug);
    Step();
    if (debug) {
      ExpectHeldBack();
    } else {
      ExpectRunning();
    }
    DestroyAll();
  }
}

TEST_F(GdprManagerTest, TheLinksOpenTheirAddressesAndChangeNothingElse) {
  struct Case {
    const char* name;
    // A pointer to the click method, so both links go through the same steps and checks.
    void (GDPRManager::*tap)();
    const char* url;
  };
  for (const Case& c : {Case{"terms of use", &GDPRManager::TermsOfUseOnClick, kTerms},
                        Case{"privacy policy", &GDPRManager::PrivacyPolicyOnClick, kPrivacy}}) {
    SCOPED_TRACE(c.name);
    OpenedUrls opened;
    prefs.Store().Clear();
    Build(false);
    Step();
    // Counted after the first frame, so anything written while starting is not blamed on the link.
    const int writes = prefs.Store().WriteCount();
    (gate.Get()->*c.tap)();
    Step();
    EXPECT_EQ(opened.Urls(), std::vector<std::string>{c.url});
    // The count also catches a write that leaves the same values behind, which comparing keys
    // would miss.
    EXPECT_EQ(prefs.Store().WriteCount(), writes);
    EXPECT_FALSE(prefs.Store().HasKey(GDPRManager::GDPR_OK_KEY));
    ExpectHeldBack();
    DestroyAll();
  }
}

TEST_F(GdprManagerTest, AListedObjectOrComponentThatIsGoneIsSkipped) {
  Build(false);
  // Destroyed before the first Step while StopSceneObjects still lists it, so both the holding
  // back and the release after OK have to pass over the gap.
  Destroy(&analytics->Owner());
  Step();
  // Checked one by one, because ExpectHeldBack would also read the analytics probe, which is gone.
  EXPECT_FALSE(ads->Owner().ActiveSelf());
  EXPECT_FALSE(stageList->Enabled());
  gate->OKOnClick();
  Step();
  EXPECT_TRUE(ads->Owner().ActiveSelf());
  // The entries on either side of the gap must still be released; stopping at the missing one
  // would leave stageList without a start.
  EXPECT_EQ(ads->starts, 1);
  EXPECT_EQ(stageList->starts, 1);
  EXPECT_FALSE(log.Contains("exception in")) << "no callback may fail";
}

}  // namespace
}  // namespace dm::test
