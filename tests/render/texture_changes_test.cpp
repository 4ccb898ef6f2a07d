// What a texture reports about its recent applies, and the one-channel masks drawn from such reports.
#include <gtest/gtest.h>

#include <vector>

#include "platform/render/alpha_mask.h"
#include "platform/render/texture.h"

namespace dm {
namespace {

// Checks how a texture sums up its applied writes since a given generation, and how an alpha mask
// merges stamped blocks. The change cases run a list of writes on a new 16 by 16 texture, then ask
// for the changes since a chosen generation and compare the reported box and flags. The mask test
// stamps overlapping and partly outside blocks, then reads single cells back. Both use half-open
// boxes or clipped coordinates, so edge cells matter most.
const Color kInk{0, 0, 0, 1};

// The expected box is half-open: pixels (2, 3) and (10, 1) together give x 2 to 11 and y 1 to 4,
// with the upper ends excluded.
struct ChangesCase {
  const char* name;
  void (*writes)(Texture&);  // applied one after another, each followed by Apply
  int appliesToSkip;         // asked since the generation after this many applies
  bool fill;
  bool unknown;
  int x0, y0, x1, y1;
};

void PixelAt(Texture& t, int x, int y) { t.SetPixel(x, y, kInk); }

TEST(TextureChangesTest, ReportsTheWrittenBoxAndFillsSinceAGeneration) {
  const ChangesCase cases[] = {
      {"two writes are one box",
       [](Texture& t) {
         PixelAt(t, 2, 3);
         t.Apply();
         PixelAt(t, 10, 1);
         t.Apply();
       },
       0, false, false, 2, 1, 11, 4},
      {"only the writes after the generation",
       [](Texture& t) {
         PixelAt(t, 2, 3);
         t.Apply();
         PixelAt(t, 10, 1);
         t.Apply();
       },
       1, false, false, 10, 1, 11, 2},
      {"a fill drops what was written before it",
       [](Texture& t) {
         PixelAt(t, 2, 3);
         t.Apply();
         // The fill overwrites the pixel at (2, 3), so the report needs just the fill flag and the
         // box of the later write at (7, 7).
         t.Fill(Color::Clear());
         t.Apply();
         PixelAt(t, 7, 7);
         t.Apply();
       },
       0, true, false, 7, 7, 8, 8},
      {"a fill alone writes nothing after it",
       [](Texture& t) {
         PixelAt(t, 2, 3);
         t.Apply();
         t.Fill(Color::Clear());
         t.Apply();
       },
       1, true, false, 0, 0, 0, 0},
      {"more applies than the history holds",
       [](Texture& t) {
         for (int i = 0; i < 40; ++i) {
           // The remainder keeps x inside the 16 px width, so each of the 40 applies has a real
           // write to record.
           PixelAt(t, i % 16, 0);
           t.Apply();
         }
       },
       0, false, true, 0, 0, 0, 0},
  };
  for (const ChangesCase& c : cases) {
    Texture t(16, 16);
    const std::uint64_t start = t.Generation();
    c.writes(t);
    // Adding the skip count to the start relies on every Apply with pending writes raising the
    // generation by exactly one.
    const Texture::Changes changes = t.ChangesSince(start + std::uint64_t(c.appliesToSkip));
    EXPECT_EQ(changes.unknown, c.unknown) << c.name;
    // With an unknown history the box and fill flag carry no expectation, so they are not
    // compared.
    if (c.unknown) continue;
    EXPECT_EQ(changes.fill, c.fill) << c.name;
    EXPECT_EQ(changes.x0, c.x0) << c.name;
    EXPECT_EQ(changes.y0, c.y0) << c.name;
    EXPECT_EQ(changes.x1, c.x1) << c.name;
    EXPECT_EQ(changes.y1, c.y1) << c.name;
  }
}

TEST(TextureChangesTest, NothingIsReportedForTheCurrentGenerationAndAnApplyWithoutWritesCountsNot) {
  Texture t(8, 8);
  PixelAt(t, 1, 1);
  t.Apply();
  const std::uint64_t now = t.Generation();
  t.Apply();  // nothing pending
  EXPECT_EQ(t.Generation(), now);
  const Texture::Changes changes = t.ChangesSince(now);
  EXPECT_FALSE(changes.unknown);
  EXPECT_FALSE(changes.fill);
  EXPECT_FALSE(changes.AnyWritten());
  EXPECT_EQ(t.AlphaAt(1, 1), 255);
  EXPECT_EQ(t.AlphaAt(2, 1), 0);
  // Reading alpha outside the texture gives 0, the same as a transparent texel.
  EXPECT_EQ(t.AlphaAt(-1, 1), 0);
}

TEST(AlphaMaskTest, StampsKeepTheHigherValueAndStayInside) {
  AlphaMask mask;
  mask.Resize(6, 4);
  // The sizes are whole blocks: 9 values make 3 rows of 3, and 4 values make 2 rows of 2.
  const std::vector<std::uint8_t> low(9, 100), high(4, 200);
  mask.StampMax(low, 3, -1, -1);   // covers (0..1, 0..1)
  mask.StampMax(high, 2, 1, 1);    // covers (1..2, 1..2)
  mask.StampMax(low, 3, 5, 3);     // only (5, 3) is inside
  const struct {
    int x, y;
    // Cell (1, 1) lies under both blocks, and 200 wins over 100; (6, 0) and (0, 4) are one past
    // the edges and read 0.
    std::uint8_t value;
  } expected[] = {{0, 0, 100}, {1, 1, 200}, {0, 1, 100}, {2, 2, 200}, {3, 3, 0}, {5, 3, 100}, {6, 0, 0}, {0, 4, 0}};
  for (const auto& e : expected) EXPECT_EQ(mask.At(e.x, e.y), e.value) << e.x << "," << e.y;
  mask.Resize(6, 4);  // same size: kept
  EXPECT_EQ(mask.At(1, 1), 200);
  mask.Resize(7, 4);  // new size: clear
  EXPECT_EQ(mask.At(1, 1), 0);
}

}  // namespace
}  // namespace dm
