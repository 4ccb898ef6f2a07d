// Engine speed: one empty frame with 1,000 live components that each have an empty Update.
#include <benchmark/benchmark.h>

#include "platform/component.h"
#include "platform/engine.h"

namespace dm {
namespace {

class EmptyUpdate : public Component {
 public:
  void Update() override {}
};

void BM_EmptyFrame1000Components(benchmark::State& state) {
  Engine engine;
  engine.SetFixedFrameRate(60);
  for (int i = 0; i < 1000; ++i) engine.CreateObject("c")->AddComponent<EmptyUpdate>();
  engine.Step(1.0f / 60);
  for (auto _ : state) engine.Step(1.0f / 60);
}
BENCHMARK(BM_EmptyFrame1000Components);

}  // namespace
}  // namespace dm
