// Resource resolvers (kept in the ProcessContext), asked in the order they were added.
#include "platform/resources.h"

#include "platform/log.h"
#include "platform/process_context.h"
#include "platform/scene_object.h"

namespace dm {
namespace {

std::vector<Resources::Resolver>& Resolvers() { return ProcessContext::Get().resources; }

}  // namespace

void Resources::AddResolver(Resolver resolver) { Resolvers().push_back(std::move(resolver)); }

void Resources::ClearResolvers() { Resolvers().clear(); }

SceneObject* Resources::Instantiate(const std::string& path, SceneObject* parent) {
  for (const auto& resolver : Resolvers()) {
    if (SceneObject* object = resolver(path, parent)) return object;
  }
  Log::Error("missing resource: " + path);
  return nullptr;
}

}  // namespace dm
