// Every piece of mutable state the process keeps outside an engine and its scenes, in one place,
// with one Reset() that puts all of it back to how a fresh process starts.
//
// Held here (the classes named on the right keep their static interface and read this object):
//   log            sinks of Log                       start: no sinks
//   mainThread     the post queue of MainThread       start: empty
//   store          the store behind Prefs             start: none installed
//   services       Services: remote config, analytics, attribution, ad network, local
//                  notifications and the reminder the run was opened from, in-app review, settings
//                                                     start: stand-ins, default settings
//   resources      resolvers of Resources             start: none
//   images         ImageCache::Shared()               start: empty, zero counts, default budget
//   texts          TextLayoutCache::Shared()          start: empty, zero counts, default capacity
//   urlOpener      UrlOpener                          start: no handler, not headless
//   haptics        Haptics                            start: no handler (open pads stay open)
//   systemInfo     SystemInfo                         start: no overrides, nothing probed
//   warnedDataDirs directories EnsureDataDir warned about   start: none
// Kept by their own classes and put back by Reset():
//   BackStack                                         start: no panels
//   Screen and Input                                  start: 1080 × 1920, pointer up at the origin
//   SingletonComponent<T>::Instance()'s memo and SelfRegisteringSingleton<T>::Singleton
//                                                     start: nothing remembered (via reset hooks)
// Left out on purpose: counters that must never repeat (raster and texture ids, transform
// epochs, UI structure versions); what an engine's own objects install and remove as they come
// and go (the current engine, event system, UI renderer and tween runner, the UI registries and
// the animated components); libcurl's once-per-process start-up; the device facts read once
// (model, operating system); the one-time "no tween runner" warning; and scratch buffers that are
// cleared before each use (layout work lists, a stamp's pixel run).
//
// Reset() is for the gaps between tests (see test::FreshProcess). The caches are reset in place,
// so a renderer that holds one across a reset stays valid.
#pragma once

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/backend/system_info.h"
#include "platform/resources.h"
#include "platform/services/local_notifications.h"
#include "platform/settings.h"

struct _SDL_GameController;

namespace dm {

class AdNetwork;
class AttributionProvider;
class EventAnalyticsService;
class ImageCache;
class KeyValueStore;
class LogSink;
class ProgressionAnalyticsService;
class RemoteConfigService;
class ReviewService;
class TextLayoutCache;

struct LogSinkList {
  std::mutex mutex;
  std::vector<std::shared_ptr<LogSink>> sinks;
};

// The one structure other threads may touch.
struct PostQueue {
  std::mutex mutex;
  std::deque<std::function<void()>> items;
};

// Empty slots read as quiet stand-ins (see Services).
struct ServiceSlots {
  std::shared_ptr<RemoteConfigService> remoteConfig;
  std::shared_ptr<EventAnalyticsService> eventAnalytics;
  std::shared_ptr<ProgressionAnalyticsService> progressionAnalytics;
  std::shared_ptr<AttributionProvider> attribution;
  std::shared_ptr<AdNetwork> ads;
  std::shared_ptr<LocalNotificationService> localNotifications;
  std::shared_ptr<ReviewService> review;
  std::optional<NotificationIntent> openedFromNotification;
  Settings settings;
};

struct UrlOpenerState {
  bool headless = false;
  std::function<bool(const std::string&)> handler;
};

struct HapticsState {
  std::vector<_SDL_GameController*> pads;
  std::function<void()> handler;
};

struct SystemInfoState {
  std::string languageOverride;
  std::optional<NetworkReachability> reachabilityOverride;
  std::optional<NetworkReachability> cached;
  std::chrono::steady_clock::time_point cachedAt;
};

// Data directories that others may write to, each warned about once.
struct WarnedDirectories {
  std::mutex mutex;
  std::set<std::filesystem::path> dirs;
};

class ProcessContext {
 public:
  static ProcessContext& Get();

  ProcessContext();
  ~ProcessContext();
  ProcessContext(const ProcessContext&) = delete;
  ProcessContext& operator=(const ProcessContext&) = delete;

  // Declared in the order they may depend on each other: members are destroyed in reverse at
  // exit, so the log and the post queue outlive the services and the store that use them.
  LogSinkList log;
  PostQueue mainThread;
  std::shared_ptr<KeyValueStore> store;
  ServiceSlots services;
  std::vector<Resources::Resolver> resources;
  UrlOpenerState urlOpener;
  HapticsState haptics;
  SystemInfoState systemInfo;
  WarnedDirectories warnedDataDirs;

  // Made on first use: the text cache opens the font map, which a command-line tool never needs.
  ImageCache& Images();
  TextLayoutCache& Texts();

  // Every part back to its start state (see the list above), then every reset hook.
  void Reset();
  // For state kept in templates (one copy per type) that registers itself on first use.
  void AddResetHook(std::function<void()> hook);

 private:
  std::unique_ptr<ImageCache> _images;
  std::unique_ptr<TextLayoutCache> _texts;
  std::vector<std::function<void()>> _resetHooks;
};

}  // namespace dm
