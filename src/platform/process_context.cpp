// The process context: where the process-wide state lives and how it goes back to its start.
#include "platform/process_context.h"

#include "platform/render/image_cache.h"
#include "platform/render/text_cache.h"
#include "platform/services/key_value_store.h"
#include "platform/services/services.h"
#include "platform/ui/back_stack.h"
#include "platform/ui/screen.h"

namespace dm {

ProcessContext& ProcessContext::Get() {
  static ProcessContext context;
  return context;
}

ProcessContext::ProcessContext() = default;
ProcessContext::~ProcessContext() = default;

ImageCache& ProcessContext::Images() {
  if (!_images) _images = std::make_unique<ImageCache>();
  return *_images;
}

TextLayoutCache& ProcessContext::Texts() {
  if (!_texts) _texts = std::make_unique<TextLayoutCache>();
  return *_texts;
}

void ProcessContext::Reset() {
  {
    std::lock_guard lock(log.mutex);
    log.sinks.clear();
  }
  {
    std::lock_guard lock(mainThread.mutex);
    mainThread.items.clear();
  }
  store.reset();
  Services::Reset();
  resources.clear();
  // In place, so that a renderer that still holds a cache never holds a dangling one.
  if (_images) _images->Reset();
  if (_texts) _texts->Reset();
  urlOpener = UrlOpenerState{};
  haptics.handler = nullptr;
  systemInfo = SystemInfoState{};
  {
    std::lock_guard lock(warnedDataDirs.mutex);
    warnedDataDirs.dirs.clear();
  }
  BackStack::Clear();
  Screen::SetSize(Screen::kStartWidth, Screen::kStartHeight);
  Input::Reset();
  const std::vector<std::function<void()>> hooks = _resetHooks;
  for (const auto& hook : hooks) hook();
}

void ProcessContext::AddResetHook(std::function<void()> hook) { _resetHooks.push_back(std::move(hook)); }

}  // namespace dm
