// The process context: every part it holds or puts back reads as changed once dirtied, and one
// Reset brings all of them back to the start a fresh process has.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/haptics.h"
#include "platform/backend/system_info.h"
#include "platform/backend/url_opener.h"
#include "platform/data_dir.h"
#include "platform/log.h"
#include "platform/main_thread.h"
#include "platform/process_context.h"
#include "platform/render/image_cache.h"
#include "platform/render/text_cache.h"
#include "platform/resources.h"
#include "platform/services/key_value_store.h"
#include "platform/services/services.h"
#include "platform/ui/back_stack.h"
#include "platform/ui/screen.h"
#include "state/singleton_component.h"
#include "support/engine_fixture.h"
#include "support/fresh_process.h"
#include "support/memory_store.h"
#include "support/temp_dir.h"

namespace dm {

// Drives a table of parts, each with one function that dirties it and one that tells whether it is
// at its start. The main test dirties every row, checks that the change is visible, calls Reset
// once and asks every row again. The functions reach global state through the platform's static
// calls and keep their own counters and sinks in the fixture. The remaining tests check that
// caches keep their address, that an asset held over a reset leaves the new cache alone, and that
// FreshProcess resets at both ends of its life.
class ContextKeeper : public SingletonComponent<ContextKeeper> {};

// Registers itself when it wakes, so adding it to an active object already dirties the context.
// That is why its row in the table has an empty dirty step.
class ContextController : public SelfRegisteringSingleton<ContextController> {
 public:
  void Awake() override { RegisterSingleton(); }
};

namespace {

class CountingEvents : public EventAnalyticsService {
 public:
  // Only the number of calls matters: after a reset an event must reach some other service and
  // leave this count at zero.
  void LogEvent(std::string_view, const std::vector<AnalyticsParameter>&) override { ++count; }
  int count = 0;
};

// Does nothing, so no effect could show that it is installed; its row recognises it by type with
// dynamic_cast.
class SilentProgression : public ProgressionAnalyticsService {
 public:
  void Initialize() override {}
  void AddProgressionEvent(ProgressionStatus, std::string_view, std::string_view) override {}
  void AddAdEvent(AdAction, AdType, std::string_view, std::string_view, int) override {}
};

// Provider and service in one object: GetInstance returns the object itself, so the dynamic_cast
// in its row finds this type through the service reference.
class SilentAttribution : public AttributionProvider, public AttributionService {
 public:
  AttributionService& GetInstance(const std::string&) override { return *this; }
  void Connect() override {}
  void SendEvent(std::string_view) override {}
};

// Reads as started, which the stand-in never does.
class StartedAds : public NullAdNetwork {
 public:
  bool IsInitialized() const override { return true; }
};

struct Panel : Component {};

// Public members: the table's cases are plain functions that reach into the fixture.
class ProcessContextTest : public test::EngineFixture {
 public:
  ProcessContext& Context() { return ProcessContext::Get(); }

  // What the dirtying left behind, for the checks to look at.
  std::shared_ptr<MemorySink> probeSink = std::make_shared<MemorySink>();
  // Shared ownership keeps the object alive after the context drops its copy, so the count can
  // still be read then.
  std::shared_ptr<CountingEvents> events = std::make_shared<CountingEvents>();
  int resolverCalls = 0;
  int impacts = 0;
  Panel* panel = nullptr;
  // Being a fixture member, the directory exists both when the row is dirtied and when it is
  // checked again after the reset.
  test::TempDir openDir;  // made writable by everyone in the data-directory case
  SceneObject* keeperHolder = nullptr;
};

// A row must read false from atStart right after dirty and true after Reset. Some checks act on
// the global state themselves, for example by logging or by asking for a resource, so they are
// probes and not plain reads.
struct Part {
  const char* name;
  std::function<void(ProcessContextTest&)> dirty;
  std::function<bool(ProcessContextTest&)> atStart;
};

// Built once and kept for the process. No row captures a fixture at this level; each function gets
// the current one as its argument, so the table never holds on to a finished test.
const std::vector<Part>& Parts() {
  static const std::vector<Part> parts = {
      {"log sinks", [](ProcessContextTest& t) { Log::AddSink(t.probeSink); },
       [](ProcessContextTest& t) {
         // Anything heard since the sink was added is dropped first, so the list can hold only the
         // probe message, and only if the sink is still attached.
         t.probeSink->Clear();
         Log::Info("does a dropped sink still hear this?");
         return t.probeSink->Lines().empty();
       }},
      {"main-thread queue", [](ProcessContextTest&) { MainThread::Post([] {}); },
       [](ProcessContextTest&) { return !MainThread::HasPending(); }},
      {"store", [](ProcessContextTest&) { Prefs::SetStore(std::make_shared<test::MemoryStore>()); },
       [](ProcessContextTest&) { return !Prefs::HasStore(); }},
      {"remote config service",
       [](ProcessContextTest&) {
         Services::SetRemoteConfig(std::make_shared<HttpRemoteConfigService>(HttpRemoteConfigService::Options{}));
       },
       [](ProcessContextTest& t) { return t.Context().services.remoteConfig == nullptr; }},
      {"event analytics", [](ProcessContextTest& t) { Services::SetEventAnalytics(t.events); },
       [](ProcessContextTest& t) {
         t.events->count = 0;
         // The call goes through right after a reset, so the accessor must give a usable service
         // even when none has been set.
         Services::EventAnalytics().LogEvent("after_reset", {});
         return t.events->count == 0;
       }},
      {"progression analytics",
       [](ProcessContextTest&) { Services::SetProgressionAnalytics(std::make_shared<SilentProgression>()); },
       [](ProcessContextTest&) { return dynamic_cast<SilentProgression*>(&Services::ProgressionAnalytics()) == nullptr; }},
      {"attribution", [](ProcessContextTest&) { Services::SetAttribution(std::make_shared<SilentAttribution>()); },
       [](ProcessContextTest&) { return dynamic_cast<SilentAttribution*>(&Services::Attribution()) == nullptr; }},
      {"ad network", [](ProcessContextTest&) { Services::SetAds(std::make_shared<StartedAds>()); },
       [](ProcessContextTest&) { return !Services::Ads().IsInitialized(); }},
      {"settings",
       [](ProcessContextTest&) {
         // Any address unlike the default will do. The check compares with a default-built
         // Settings, so it keeps working if the default changes.
         Services::SetSettings(Settings(nlohmann::json{{"remote_config_url", "file:///elsewhere.json"}}));
       },
       [](ProcessContextTest&) { return Services::GetSettings().RemoteConfigUrl() == Settings().RemoteConfigUrl(); }},
      {"resource resolvers",
       [](ProcessContextTest& t) {
         // The resolver holds the fixture by reference and must therefore be gone before the
         // fixture is. It supplies no object and only counts how often it was asked.
         Resources::AddResolver([&t](const std::string&, SceneObject*) -> SceneObject* {
           ++t.resolverCalls;
           return nullptr;
         });
       },
       [](ProcessContextTest& t) {
         t.resolverCalls = 0;
         // The result is ignored; the request is made only to see whether the old resolver is
         // still consulted.
         Resources::Instantiate("Stages/001_Before", nullptr);
         return t.resolverCalls == 0;
       }},
      {"picture cache",
       [](ProcessContextTest&) {
         // Load gives an asset even for a missing file, so the chained call has something to work
         // on. The bad path touches the failure count without needing a real picture.
         ImageCache::Shared().Load("/nonexistent/picture.png")->RasterAt(16, 16);
         ImageCache::Shared().SetBudgetBytes(1);
       },
       [](ProcessContextTest&) {
         // A new cache supplies the default budget to compare with, so no number has to be
         // repeated here.
         const ImageCache fresh;
         const ImageCache& cache = ImageCache::Shared();
         // All four conditions must hold, so after the reset a single leftover counter or budget
         // fails the row. Right after dirtying, one difference is enough.
         return cache.GetStats().failures == 0 && cache.GetStats().rasterisations == 0 && cache.RasterBytes() == 0 &&
                cache.BudgetBytes() == fresh.BudgetBytes();
       }},
      {"text layout cache",
       [](ProcessContextTest&) {
         TextLayoutCache::Shared().Measure(TextStyle{}, "Day 3");
         TextLayoutCache::Shared().SetCapacity(1);
       },
       [](ProcessContextTest&) {
         const TextLayoutCache fresh;
         const TextLayoutCache& cache = TextLayoutCache::Shared();
         // The number of layouts held and the number ever created are separate, so emptying the
         // cache alone would not satisfy this.
         return cache.Count() == 0 && cache.LayoutsCreated() == 0 && cache.Capacity() == fresh.Capacity();
       }},
      {"url opener",
       [](ProcessContextTest&) {
         UrlOpener::SetHeadless(true);
         // Two independent settings are changed, and the check wants both undone; clearing the
         // handler while staying headless would still fail.
         UrlOpener::SetHandler([](const std::string&) { return true; });
       },
       [](ProcessContextTest& t) { return !UrlOpener::IsHeadless() && !t.Context().urlOpener.handler; }},
      {"haptics", [](ProcessContextTest& t) { Haptics::SetHandler([&t] { ++t.impacts; }); },
       [](ProcessContextTest& t) {
         // The handler captures the fixture by reference, like the resolver above, so it must not
         // outlive the test.
         t.impacts = 0;
         Haptics::LightImpact();  // no pad in a test: nothing at all without the handler
         return t.impacts == 0;
       }},
      {"language override", [](ProcessContextTest&) { SystemInfo::SetLanguageOverride("ja"); },
       [](ProcessContextTest& t) { return t.Context().systemInfo.languageOverride.empty(); }},
      {"reachability",
       [](ProcessContextTest&) {
         // The query runs before the override is set, so it is answered without one. The check
         // then wants both the override and the cached answer empty.
         SystemInfo::Reachability();
         SystemInfo::SetReachabilityOverride(NetworkReachability::NotReachable);
       },
       [](ProcessContextTest& t) {
         return !t.Context().systemInfo.reachabilityOverride && !t.Context().systemInfo.cached;
       }},
      {"data directory warnings",
       [](ProcessContextTest& t) {
         ::chmod(t.openDir.Path().c_str(), 0777);
         EnsureDataDir(t.openDir.Path());
       },
       [](ProcessContextTest& t) {
         // This check reads the other way round: at the start means that the warning does appear.
         // A second call for the same directory stays silent until the reset forgets that it was
         // already reported. The call also reports again, so asking twice after one reset would
         // give a different answer.
         auto sink = std::make_shared<MemorySink>();
         Log::AddSink(sink);
         EnsureDataDir(t.openDir.Path());
         Log::RemoveSink(sink);
         return sink->Contains("writable by other users");
       }},
      {"back stack", [](ProcessContextTest& t) { BackStack::Push(*t.panel, [] {}); },
       [](ProcessContextTest& t) { return !BackStack::IsOpen(*t.panel) && BackStack::OpenCount() == 0; }},
      {"screen size", [](ProcessContextTest&) { Screen::SetSize(300, 200); },
       [](ProcessContextTest&) { return Screen::Width() == Screen::kStartWidth && Screen::Height() == Screen::kStartHeight; }},
      {"pointer",
       [](ProcessContextTest&) {
         Input::SetPointer({5, 7}, true);
         // The press within this frame is marked apart from the pointer's position and held state,
         // so a reset has to clear it as well.
         Input::MarkDown();
       },
       [](ProcessContextTest&) {
         return !Input::PointerPressed() && Input::PointerPosition() == Vector2{} && !Input::PointerDownThisFrame();
       }},
      // The keeper stays alive but inactive: only a remembered instance can still find it.
      {"single instance memo",
       [](ProcessContextTest& t) {
         // The lookup must come while the holder is active. With the order swapped nothing would
         // be remembered, and the row would read as untouched at once.
         ContextKeeper::Instance();
         t.keeperHolder->SetActive(false);
       },
       [](ProcessContextTest&) { return ContextKeeper::Instance() == nullptr; }},
      {"self-registered instance", [](ProcessContextTest&) {},
       [](ProcessContextTest&) { return ContextController::SingletonPtr() == nullptr; }},
  };
  return parts;
}

TEST_F(ProcessContextTest, OneResetPutsEveryDirtiedPartBackToItsStart) {
  // These objects must exist before the table runs: rows dereference the panel and the keeper's
  // holder. The panel is used again after Reset, so it must outlive the reset too.
  panel = Create("Panel")->AddComponent<Panel>();
  keeperHolder = Create("Keeper");
  keeperHolder->AddComponent<ContextKeeper>();
  Create("Controller")->AddComponent<ContextController>();

  for (const Part& part : Parts()) {
    part.dirty(*this);
    // Guards the table itself. A check that is always true would pass after the reset and prove
    // nothing.
    EXPECT_FALSE(part.atStart(*this)) << part.name << " reads as untouched right after it was dirtied";
  }
  // One call, after every row is dirty, so the parts are put back together and not one at a time.
  Context().Reset();
  for (const Part& part : Parts()) EXPECT_TRUE(part.atStart(*this)) << part.name << " was not put back";
}

TEST_F(ProcessContextTest, CachesAreResetInPlaceSoARendererKeepsAValidOne) {
  // The references are taken before the reset, as a long-lived user would hold them. If Reset
  // built new caches they would dangle, and the address comparisons below would fail.
  ImageCache& images = ImageCache::Shared();
  TextLayoutCache& texts = TextLayoutCache::Shared();
  Context().Reset();
  EXPECT_EQ(&ImageCache::Shared(), &images);
  EXPECT_EQ(&TextLayoutCache::Shared(), &texts);
  EXPECT_EQ(&Context().Images(), &images);
}

TEST_F(ProcessContextTest, AnAssetHeldAcrossTheResetDoesNotChargeTheNewCache) {
  std::shared_ptr<ImageAsset> held = ImageCache::Shared().Load("/nonexistent/held.png");
  Context().Reset();
  // The held asset must still draw, but its work belongs to the time before the reset: the bytes
  // and the rasterisation count of the shared cache both stay at zero.
  const Raster raster = held->RasterAt(32, 32);
  EXPECT_NE(raster.surface.Get(), nullptr);
  EXPECT_EQ(ImageCache::Shared().RasterBytes(), 0u);
  EXPECT_EQ(ImageCache::Shared().GetStats().rasterisations, 0);
}

// The fixture member resets when a case begins and again when it ends, whatever the case left.
TEST(FreshProcessTest, ACaseBeginsAndEndsWithTheContextAtItsStart) {
  Screen::SetSize(300, 200);
  MainThread::Post([] {});
  {
    // It needs a name: an unnamed temporary would be destroyed at the end of this line, and the
    // closing brace would then reset nothing.
    const test::FreshProcess fresh;
    EXPECT_EQ(Screen::Width(), Screen::kStartWidth);
    EXPECT_FALSE(MainThread::HasPending());
    // Dirtied a second time so that the checks after the brace test the destructor and not what
    // the constructor had already put back.
    Screen::SetSize(640, 480);
    MainThread::Post([] {});
  }
  EXPECT_EQ(Screen::Width(), Screen::kStartWidth);
  EXPECT_FALSE(MainThread::HasPending());
}

}  // namespace
}  // namespace dm
