// The album: the first opening from the saved list, a collectible won after it and before it,
// ids that match no entry (in the saved list and at a clear), the first and the hundredth id and
// those just past them, and closing back to the result panel at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "art/Pictures.h"
#include "meta_panels_test_support.h"

namespace {

using CollectionPanelTest = metatest::MetaPanelsTest;

CollectItem& Entry(PanelCollection& p, int id) { return *p.CollectList[static_cast<size_t>(id - 1)]; }
std::vector<int> OpenIds(const PanelCollection& p) {
  std::vector<int> ids;
  for (const CollectItem* e : p.CollectList)
    if (e->bOpen) ids.push_back(e->ID);
  return ids;
}

TEST_F(CollectionPanelTest, PictureNamesHaveThreeDigitsAtLeast) {
  EXPECT_EQ(PanelCollection::PictureName(1), "collect001");
  EXPECT_EQ(PanelCollection::PictureName(57), "collect057");
  EXPECT_EQ(PanelCollection::PictureName(100), "collect100");
}

TEST_F(CollectionPanelTest, TheFirstOpeningShowsTheSavedCollectiblesAndTheCounter) {
  ringsip::RegisterGamePictures();
  saved = {3, 57};
  album->Show(true);
  EXPECT_EQ(Top(), &album->gameObject());
  EXPECT_EQ(OpenIds(*album), (std::vector<int>{3, 57}));
  EXPECT_EQ(Entry(*album, 3).mySprite->pictureName(), "collect003");
  EXPECT_EQ(Entry(*album, 57).mySprite->pictureName(), "collect057");
  EXPECT_EQ(Entry(*album, 4).mySprite->pictureName(), "collect_locked");  // still the locked look
  EXPECT_EQ(album->lblCount->text(), "2/100");
  for (int id = 1; id <= 100; ++id) EXPECT_EQ(Entry(*album, id).ID, id);
}

TEST_F(CollectionPanelTest, ACollectibleWonAfterTheFirstOpeningOpensAtOnce) {
  saved = {3, 57};
  album->Show(false);
  album->Hide(false);
  saved.push_back(58);
  album->UpdateItem(58);
  EXPECT_TRUE(Entry(*album, 58).bOpen);
  EXPECT_EQ(album->lblCount->text(), "2/100");  // recounted at the next opening
  album->Show(false);
  EXPECT_EQ(album->lblCount->text(), "3/100");
}

TEST_F(CollectionPanelTest, ACollectibleWonBeforeTheFirstOpeningShowsFromTheSavedList) {
  saved = {58};
  album->UpdateItem(58);
  EXPECT_FALSE(Entry(*album, 58).bOpen);
  album->Show(false);
  EXPECT_TRUE(Entry(*album, 58).bOpen);
  EXPECT_EQ(album->lblCount->text(), "1/100");
}

// Saved ids outside 1..100, saved twice, or an entry out of its place: nothing opens for them and
// the counter counts only what is shown. At a clear the same ids change nothing.
TEST_F(CollectionPanelTest, IdsThatMatchNoEntryAreIgnored) {
  saved = {0, -5, 101, 57, 57, 100000, 12};
  Entry(*album, 12).ID = 99;  // out of place before the album sets it up: it gets its own id
  album->Show(false);
  EXPECT_EQ(OpenIds(*album), (std::vector<int>{12, 57}));
  EXPECT_EQ(album->lblCount->text(), "2/100");
  Entry(*album, 30).ID = 31;  // out of place after
  for (int id : {0, -1, 101, 30, 1 << 30}) album->UpdateItem(id);
  EXPECT_EQ(OpenIds(*album), (std::vector<int>{12, 57}));
  album->Hide(false);
  album->Show(false);
  EXPECT_EQ(album->lblCount->text(), "2/100");
}

TEST_F(CollectionPanelTest, OpenedFromTheResultItClosesAtOnceAndTellsItOnce) {
  int told = 0;
  album->fnNotifyHidePanel = [&told] { ++told; };
  album->Show(true);
  Run(0.6f);
  sounds.Clear();
  ASSERT_TRUE(kit::UIInput::Tap(scene, "collection.close"));
  EXPECT_FALSE(Shown(album));  // no shrink
  EXPECT_EQ(told, 1);
  EXPECT_EQ(sounds.Clicks(), 1);
  EXPECT_EQ(Top(), base);
  // Opened again from elsewhere: it shrinks as usual and tells nobody.
  album->Show(true);
  Run(0.6f);
  flowtest::BackKey(scene);
  EXPECT_TRUE(Shown(album));
  Run(0.6f);
  EXPECT_FALSE(Shown(album));
  EXPECT_EQ(told, 1);
}

// Both ends of the hundred ids, and one past each, won before the first opening (from the saved
// list) and after it (at a clear), each in an album of its own.
TEST_F(CollectionPanelTest, TheFirstAndTheHundredthOpenAndTheIdsPastThemDoNot) {
  const struct {
    int id;
    bool atAClear;  // won after the album's first opening
    bool opens;
  } cases[] = {
      {1, false, true},   {100, false, true},  {1, true, true},   {100, true, true},
      {0, false, false},  {101, false, false}, {0, true, false},  {101, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.id << (c.atAClear ? " at a clear" : " saved"));
    saved.clear();
    {
      eng::Scene::BuildScope build(scene);
      BuildCollection();
    }
    if (c.atAClear) {
      album->Show(false);
      album->Hide(false);
      saved.push_back(c.id);
      album->UpdateItem(c.id);
    } else {
      saved.push_back(c.id);
    }
    album->Show(false);
    const std::vector<int> want = c.opens ? std::vector<int>{c.id} : std::vector<int>{};
    EXPECT_EQ(OpenIds(*album), want);
    if (c.opens) {
      EXPECT_EQ(Entry(*album, c.id).mySprite->pictureName(), PanelCollection::PictureName(c.id));
    }
    EXPECT_EQ(album->lblCount->text(), c.opens ? "1/100" : "0/100");
    album->Hide(false);
  }
}

}  // namespace
