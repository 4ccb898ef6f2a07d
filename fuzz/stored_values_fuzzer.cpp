// The whole stage screen started over a store whose values under the game's own keys have any
// type and any value (a stored level of -3, a coin count of text, a skin map of noise): the game
// starts, plays a few frames and solves nothing by itself, never crashing.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/prefs_command.h"
#include "platform/backend/headless_backend.h"
#include "platform/process_context.h"
#include "platform/services/key_value_store.h"
#include "scenes/game_content.h"
#include "scenes/game_session.h"
#include "support/memory_store.h"

namespace {

// Takes bytes from the front of the input; zeros once it is used up.
class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : _data(data), _size(size) {}
  std::uint8_t Byte() { return _at < _size ? _data[_at++] : 0; }
  int Int() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = (value << 8) | Byte();
    return static_cast<int>(value);
  }
  std::string Text() {
    const std::size_t length = Byte();
    std::string text;
    for (std::size_t i = 0; i < length && _at < _size; ++i) text += static_cast<char>(Byte());
    return text;
  }

 private:
  const std::uint8_t* _data;
  std::size_t _size;
  std::size_t _at = 0;
};

// Small numbers near the edges are the interesting ones; the rest of the int range also comes up.
int EdgyInt(ByteReader& in) {
  static constexpr int kEdges[] = {0, 1, -1, -3, 2, 4, 5, 39, 40, 41, 199, 200, 201, 1 << 30, -(1 << 30),
                                   2147483647, -2147483647 - 1};
  const std::uint8_t pick = in.Byte();
  if (pick < 2 * std::size(kEdges)) return kEdges[pick % std::size(kEdges)];
  return in.Int();
}

void FillStore(dm::test::MemoryStore& store, ByteReader& in) {
  for (const dm::KnownKey& key : dm::KnownKeys()) {
    switch (in.Byte() % 4) {
      case 0: break;  // absent
      case 1: store.SetInt(key.key, EdgyInt(in)); break;
      case 2: store.SetFloat(key.key, static_cast<float>(EdgyInt(in)) / 7.0f); break;
      case 3: store.SetString(key.key, in.Text()); break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto content = dm::GameContent::Load(DOODLEMERE_ASSET_DIR, false, 1);
  dm::ProcessContext::Get().Reset();
  auto store = std::make_shared<dm::test::MemoryStore>();
  ByteReader in(data, size);
  FillStore(*store, in);
  dm::Prefs::SetStore(store);
  {
    dm::HeadlessBackend backend(270, 480);
    dm::GameSession session(backend, content, 60.0f);
    session.GetEngine().LoadScene("GameScene");
    session.RunFor(0.5);
  }
  dm::Prefs::SetStore(nullptr);
  dm::ProcessContext::Get().Reset();
  return 0;
}
