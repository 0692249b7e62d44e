// The archive picker's window run headless: its layout, the way its
// controls reach the decisions, and UnzipSongToTemp through it.
#include "playlist/frm_zip_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "fakes/fake_ui.h"
#include "unit/zip_builder.h"

namespace lirko {
namespace {

using ::testing::ElementsAre;
using testing::FakeUi;
using testing::ReadHostFile;

const std::vector<std::string> kNames = {"TRACK.SP1", "notes.txt", "set\\", "set\\Song01.SPC", "b.zst"};

class FrmZipListTest : public ::testing::Test {
 protected:
  // Points at the middle of a shown button and lets its hover tick see it,
  // then presses and releases as the user does.
  void Press(CoolButton& b) {
    const auto& s = b.State();
    fx.screen.cursor = {s.screenLeft + s.screenWidth / 2, s.screenTop + s.screenHeight / 2};
    fx.clock.Advance(CoolButton::kHoverIntervalMs);
    b.UserMouseDown(ui::mouse::kLeft, 0);
    b.UserMouseUp(ui::mouse::kLeft, 0);
  }
  static void SelectLine(FrmZipList& w, const std::string& text) {
    const auto& lines = w.lstFiles.Items();
    const auto it = std::find(lines.begin(), lines.end(), text);
    ASSERT_NE(it, lines.end()) << text;
    w.lstFiles.UserSelect(static_cast<std::int32_t>(it - lines.begin()));
  }

  FakeUi fx;
};

TEST_F(FrmZipListTest, ControlsSitWhereTheWindowPlacesThem) {
  ZipListForm logic(fx.services, kNames, 0);
  FrmZipList w(fx.services, logic);
  w.Show();
  EXPECT_EQ(w.Width(), 7050);
  EXPECT_EQ(w.Height(), 4035);
  EXPECT_EQ(w.BackColour(), ui::kBlack);
  EXPECT_TRUE(w.Caption().empty());

  const struct {
    const char* name;
    ui::Rect place;
    ui::Colour back;  // 0xFFFFFFFF: not checked
  } cases[] = {
      {"imgHeader", {180, 150, 1800, 450}, 0xFFFFFFFF},
      {"Image1", {180, 750, 2250, 2250}, 0xFFFFFFFF},
      {"shpBG0", {2520, 690, 4395, 2205}, 0xFFFFFFFF},
      {"shpBG1", {2760, 870, 3975, 1875}, 0xFFFFFFFF},
      {"pctListContainer", {3240, 1110, 3045, 1425}, ui::Rgb(0, 96, 128)},
      {"lstFiles", {-15, -15, 3075, 1455}, ui::Rgb(0, 96, 128)},
      {"slcbOK", {5370, 3360, 1455, 525}, ui::Rgb(16, 57, 82)},
      {"slcbCancel", {3840, 3360, 1455, 525}, ui::Rgb(16, 57, 82)},
  };
  const auto all = w.AllControls();
  for (const auto& c : cases) {
    const auto it = std::find_if(all.begin(), all.end(), [&](ui::Control* x) { return x->Name() == c.name; });
    ASSERT_NE(it, all.end()) << c.name;
    EXPECT_EQ((*it)->Place(), c.place) << c.name;
    if (c.back != 0xFFFFFFFF) {
      EXPECT_EQ((*it)->BackColour(), c.back) << c.name;
    }
  }
  // The list lies inside its frame, which hides the list's own border.
  EXPECT_EQ(&w.lstFiles.Parent(), static_cast<ui::Container*>(&w.pctListContainer));
  EXPECT_FALSE(w.pctListContainer.Border());
  EXPECT_TRUE(w.lstFiles.Sorted());
  EXPECT_FALSE(w.lstFiles.IntegralHeight());
  EXPECT_EQ(w.lstFiles.ForeColour(), ui::kWhite);
  EXPECT_EQ(w.lstFiles.GetFont(), ui::MakeFont("Arial", 8.25));

  EXPECT_EQ(w.shpBG0.GetFigure(), ui::Shape::Figure::Oval);
  EXPECT_EQ(w.shpBG0.FillColour(), ui::Rgb(0, 96, 128));
  EXPECT_EQ(w.shpBG1.GetFigure(), ui::Shape::Figure::Rectangle);
  EXPECT_EQ(w.shpBG1.FillColour(), ui::Rgb(0, 80, 112));
  EXPECT_TRUE(w.shpBG0.Filled() && w.shpBG1.Filled());

  for (const CoolButton* b : {&w.slcbOK, &w.slcbCancel}) {
    EXPECT_EQ(b->BevelHi(), ui::Rgb(192, 192, 255)) << b->Name();
    EXPECT_EQ(b->BevelLo(), ui::Rgb(0, 0, 128)) << b->Name();
    EXPECT_EQ(b->TextColour(), ui::kWhite) << b->Name();
    EXPECT_EQ(b->TextColourOver(), ui::Rgb(192, 192, 255)) << b->Name();
    EXPECT_EQ(b->TextFont(), ui::MakeFont("Tahoma", 8.25)) << b->Name();
  }
  EXPECT_EQ(w.slcbOK.Caption(), "OK");
  EXPECT_EQ(w.slcbCancel.Caption(), "Cancel");

  // Our own art fills each image area at the screen's twips per pixel.
  ASSERT_TRUE(w.imgHeader.GetPicture() && w.Image1.GetPicture());
  EXPECT_EQ(w.imgHeader.GetPicture()->width, 120);
  EXPECT_EQ(w.imgHeader.GetPicture()->height, 30);
  EXPECT_EQ(w.Image1.GetPicture()->width, 150);
  // The decoration is a disc: its corner lets the black window show.
  const ui::Picture& deco = *w.Image1.GetPicture();
  EXPECT_EQ(deco.At(0, 0), deco.transparent);
  EXPECT_NE(deco.At(75, 75), deco.transparent);
}

TEST_F(FrmZipListTest, LoadCentresFillsTheSortedListAndRunsTheButtons) {
  fx.screen.workArea = {0, 0, 1280, 994};  // 19200 x 14910 twips
  ZipListForm logic(fx.services, kNames, 2);
  FrmZipList w(fx.services, logic);
  w.Show();
  EXPECT_EQ(w.Left(), 9600 - 3525);
  EXPECT_EQ(w.Top(), 7455 - 2017);
  // Names from folders keep the folder; WinSpc takes songs only.
  EXPECT_THAT(w.lstFiles.Items(), ElementsAre("set\\Song01.spc", "Track.sp1"));
  EXPECT_EQ(w.lstFiles.ListIndex(), -1);
  EXPECT_TRUE(w.slcbOK.TimerOn());
  EXPECT_TRUE(w.slcbCancel.TimerOn());
  w.Unload();
  EXPECT_FALSE(w.slcbOK.TimerOn());
  EXPECT_FALSE(w.slcbCancel.TimerOn());
  EXPECT_EQ(fx.clock.ActiveTimers(), 0u);
}

TEST_F(FrmZipListTest, HeaderDragsAndTheDecorationDoesNot) {
  testing::RecordingBinding binding;
  fx.toolkit.binding = &binding;
  ZipListForm logic(fx.services, kNames, 0);
  FrmZipList w(fx.services, logic);
  w.Show();
  w.Image1.UserMouseDown(ui::mouse::kLeft, 0);
  w.imgHeader.UserMouseDown(ui::mouse::kRight, 0);
  EXPECT_EQ(binding.moves, 0);
  w.imgHeader.UserMouseDown(ui::mouse::kLeft, 0);
  EXPECT_EQ(binding.moves, 1);
}

// Every way the user can answer the modal window, and what it leaves picked.
TEST_F(FrmZipListTest, AnswersDecideTheChosenEntry) {
  const struct {
    const char* what;
    std::function<void(FrmZipList&)> answer;  // null: nobody answers
    std::string chosen;
  } cases[] = {
      {"OK after a pick",
       [this](FrmZipList& w) {
         SelectLine(w, "set\\Song01.spc");
         Press(w.slcbOK);
       },
       "set\\Song01.SPC"},
      {"double-click acts as OK",
       [](FrmZipList& w) {
         SelectLine(w, "Track.sp1");
         w.lstFiles.UserDblClick();
       },
       "TRACK.SP1"},
      {"Cancel after a pick",
       [this](FrmZipList& w) {
         SelectLine(w, "set\\Song01.spc");
         Press(w.slcbCancel);
       },
       ""},
      {"closed by the system after a pick",
       [](FrmZipList& w) {
         SelectLine(w, "B.zst");
         w.Unload();
       },
       ""},
      {"no modal loop at all", nullptr, ""},
  };
  for (const auto& c : cases) {
    fx.toolkit.headlessModal = nullptr;
    if (c.answer) fx.toolkit.headlessModal = [&c](ui::Form& f) { c.answer(dynamic_cast<FrmZipList&>(f)); };
    ZipListForm logic(fx.services, kNames, 0);
    ZipListWindow view(fx.services);
    view.ShowModal(logic);
    EXPECT_TRUE(logic.Closed()) << c.what;
    EXPECT_EQ(logic.ChosenZipEntry(), c.chosen) << c.what;
    EXPECT_TRUE(fx.toolkit.LoadedForms().empty()) << c.what;
    EXPECT_EQ(fx.clock.ActiveTimers(), 0u) << c.what;
  }
  EXPECT_TRUE(fx.dialogs.shown.empty());
}

TEST_F(FrmZipListTest, OkWithoutAPickWarnsAndStaysOpen) {
  bool openAfterWarning = false;
  fx.toolkit.headlessModal = [&](ui::Form& f) {
    auto& w = dynamic_cast<FrmZipList&>(f);
    Press(w.slcbOK);
    w.lstFiles.UserDblClick();  // on the empty part of the list: still nothing picked
    openAfterWarning = w.Loaded() && w.slcbOK.TimerOn();
    SelectLine(w, "Track.sp1");
    Press(w.slcbOK);
  };
  ZipListForm logic(fx.services, kNames, 0);
  ZipListWindow(fx.services).ShowModal(logic);
  EXPECT_TRUE(openAfterWarning);
  ASSERT_EQ(fx.dialogs.shown.size(), 2u);
  EXPECT_EQ(fx.dialogs.shown[0].text, "You haven't selected a file!");
  EXPECT_EQ(fx.dialogs.shown[1].text, "You haven't selected a file!");
  EXPECT_EQ(logic.ChosenZipEntry(), "TRACK.SP1");
}

TEST_F(FrmZipListTest, UnzipSongToTempThroughTheWindow) {
  const std::string bytes = ReadHostFile(std::string(LIRKO_ZIP_DATA) + "/deflated.zip");
  ASSERT_FALSE(bytes.empty());
  fx.files.AddFolder("C:\\TEMP");
  fx.files.AddFile("C:\\Music\\pack.zip", bytes);
  const struct {
    int player;
    std::vector<std::string> lines;
    std::string pick;  // by double-click; empty: Cancel
    std::string path;
  } cases[] = {
      {0,
       {"set\\Readme", "set\\Track.zs1", "Song01.spc"},
       "set\\Track.zs1",
       "C:\\TEMP\\Lirko\\set\\TRACK.ZS1"},
      {2, {"set\\Readme", "Song01.spc"}, "Song01.spc", "C:\\TEMP\\Lirko\\SONG01.SPC"},
      {0, {"set\\Readme", "set\\Track.zs1", "Song01.spc"}, "", ""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> seen;
    fx.toolkit.headlessModal = [&](ui::Form& f) {
      auto& w = dynamic_cast<FrmZipList&>(f);
      seen = w.lstFiles.Items();
      if (c.pick.empty()) return Press(w.slcbCancel);
      SelectLine(w, c.pick);
      w.lstFiles.UserDblClick();
    };
    ZipLists lists;
    ZipListWindow view(fx.services);
    const std::string path = UnzipSongToTemp(fx.services, lists, view, c.player, "C:\\Music\\pack.zip");
    EXPECT_EQ(seen, c.lines) << c.pick;
    EXPECT_EQ(path, c.path) << c.pick;
    EXPECT_EQ(lists.ChosenZipEntry, "");
    if (!c.path.empty()) {
      EXPECT_TRUE(fx.files.Exists(c.path)) << c.path;
    }
  }
  // The archive stored as a song comes out byte for byte.
  EXPECT_EQ(fx.files.Contents("C:\\TEMP\\Lirko\\set\\TRACK.ZS1"),
            ReadHostFile(std::string(LIRKO_ZIP_DATA) + "/inner.zip"));
  EXPECT_TRUE(fx.dialogs.shown.empty());
}

}  // namespace
}  // namespace lirko
