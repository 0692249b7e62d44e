// The playlist editor run headless: its layout, the file area, the queue
// and the duration box, drag and drop and the tag times.
#include "fakes/fake_text_codes.h"
#include "player/id666.h"
#include "playlist/song_times.h"
#include "playlist/zip_reader.h"
#include "unit/playlist_editor_fixture.h"

namespace lirko {
namespace {

using ::testing::ElementsAre;
using testing::kArchive;
using testing::kIni;
using testing::kList;
using testing::kMusic;
using testing::PlaylistEditorTest;
using testing::Song;
using testing::Untagged;
using testing::ZipBuilder;

TEST_F(PlaylistEditorTest, ControlsSitWhereTheWindowPlacesThem) {
  auto& e = Open();
  EXPECT_EQ(e.Width(), 7500);
  EXPECT_EQ(e.Height(), 6330);
  EXPECT_EQ(e.BackColour(), ui::kBlack);
  const struct {
    const char* name;
    ui::Rect place;
  } places[] = {
      {"imgHeader", {60, 60, 1635, 405}},
      {"lblGen(3)", {510, 630, 1395, 255}},
      {"shpBackdrop", {600, 900, 6345, 345}},
      {"lblQueueFileName", {720, 960, 5595, 225}},
      {"cmdPlaylistActions", {6600, 960, 285, 255}},
      {"lblGen(1)", {510, 1320, 1395, 255}},
      {"lblPath", {630, 1560, 2355, 225}},
      {"cmdGetFiles", {6150, 1470, 735, 315}},
      {"Shape1(1)", {630, 1860, 6285, 1185}},
      {"pctFileFrame", {750, 1965, 5985, 960}},
      {"flbFiles", {-15, -15, 6015, 990}},
      {"lstZipList", {-15, -15, 4920, 990}},
      {"cmdRemove", {1920, 3180, 735, 315}},
      {"cmdAdd", {2670, 3180, 735, 315}},
      {"slcbMenuItems", {4560, 3150, 255, 405}},
      {"lblGen(2)", {510, 3480, 2265, 255}},
      {"lblGen(0)", {5190, 3480, 1155, 255}},
      {"Shape1(0)", {660, 3750, 4305, 1155}},
      {"pctListFrame", {750, 3840, 4095, 975}},
      {"lstQueue", {-15, -15, 4125, 1005}},
      {"Shape2", {5280, 3750, 1605, 1155}},
      {"chkReturnValue", {5430, 3870, 1395, 195}},
      {"txtDuration", {5430, 4170, 705, 285}},
      {"cmdDefaultDuration", {5430, 4530, 1275, 285}},
      {"slcbCancel", {3900, 5100, 1455, 525}},
      {"slcbOK", {5430, 5100, 1455, 525}},
      {"imgCorner(1)", {4500, 3690, 3000, 2625}},
  };
  const auto all = e.AllControls();
  for (const auto& p : places) {
    const auto it = std::find_if(all.begin(), all.end(), [&](ui::Control* c) { return c->Name() == p.name; });
    ASSERT_NE(it, all.end()) << p.name;
    EXPECT_EQ((*it)->Place(), p.place) << p.name;
  }
  EXPECT_EQ(&e.flbFiles.Parent(), static_cast<ui::Container*>(&e.pctFileFrame));
  EXPECT_EQ(&e.lstZipList.Parent(), static_cast<ui::Container*>(&e.pctFileFrame));
  EXPECT_EQ(&e.lstQueue.Parent(), static_cast<ui::Container*>(&e.pctListFrame));
  EXPECT_TRUE(e.lstZipList.Sorted());
  EXPECT_FALSE(e.lstZipList.Visible());
  EXPECT_FALSE(e.lstQueue.IntegralHeight());
  EXPECT_EQ(e.flbFiles.Pattern(), "*.sp?;*.zs?");
  EXPECT_EQ(e.lblGen3.ForeColour(), ui::Rgb(255, 0, 255));
  EXPECT_EQ(e.lblPath.ForeColour(), ui::Rgb(192, 192, 255));
  EXPECT_TRUE(e.lblPath.PathEllipsis());
  EXPECT_EQ(e.chkReturnValue.ForeColour(), ui::Rgb(255, 255, 0));
  EXPECT_EQ(e.chkReturnValue.BackColour(), ui::Rgb(16, 57, 82));
  EXPECT_EQ(e.chkReturnValue.Value(), ui::CheckBox::kChecked);
  EXPECT_EQ(e.txtDuration.Text(), "240");
  EXPECT_EQ(e.txtDuration.MaxLength(), 4);
  EXPECT_EQ(e.cmdAdd.Caption(), "6");
  EXPECT_EQ(e.cmdRemove.Caption(), "5");
  EXPECT_EQ(e.cmdAdd.GetFont().name, "Marlett");
  EXPECT_EQ(e.cmdDefaultDuration.Caption(), "Set &Default");
  EXPECT_EQ(e.slcbMenuItems.GetStyle(), CoolButton::kPicture);
  EXPECT_EQ(e.slcbMenuItems.Caption(), "");
}

TEST_F(PlaylistEditorTest, StartReadsTheCurrentQueueTheFolderAndTheDefault) {
  WritePlaylist(kList, {{"A.SPC", 200}, {"B.SPC", 300}});
  Set(key::kCurrentQueue, kList);
  Set(key::kRecentPath, "C:\\LISTS");
  Set(key::kDefDuration, "95");
  auto& e = Open();
  EXPECT_EQ(e.lblQueueFileName.Caption(), "Evening");
  EXPECT_EQ(e.QueueFile(), kList);
  EXPECT_THAT(e.lstQueue.Items(), ElementsAre("A.SPC", "B.SPC"));
  EXPECT_EQ(e.lstQueue.ListIndex(), 0);
  EXPECT_EQ(e.txtDuration.Text(), "200");
  EXPECT_FALSE(e.QueueEdited());
  EXPECT_EQ(e.flbFiles.Path(), "C:\\LISTS");
  EXPECT_EQ(e.lblPath.Caption(), "C:\\LISTS");
  EXPECT_EQ(e.DefaultDuration(), 95);
}

TEST_F(PlaylistEditorTest, StartWithoutUsableKeysFallsBack) {
  Set(key::kCurrentQueue, "C:\\LISTS\\gone.lpl");
  Set(key::kRecentPath, "C:\\NOWHERE");
  Set(key::kDefDuration, "soon");
  auto& e = Open();
  EXPECT_EQ(e.lblQueueFileName.Caption(), "Internal Queue");
  EXPECT_EQ(e.QueueFile(), "");
  EXPECT_TRUE(e.Queue().empty());
  EXPECT_EQ(e.flbFiles.Path(), kMusic);
  EXPECT_THAT(e.flbFiles.Items(), ElementsAre("A.SPC", "B.SPC", "C.SP1", "D.ZST"));
  EXPECT_EQ(e.flbFiles.ListIndex(), 0);
  EXPECT_EQ(e.DefaultDuration(), 240);
}

TEST_F(PlaylistEditorTest, TheDurationBoxIsTheSelectedTimeAndTheNextAddsTime) {
  for (const bool reset : {false, true}) {
    SCOPED_TRACE(reset ? "reset on add" : "no reset");
    auto& e = OpenOnList();
    e.chkReturnValue.SetValue(reset ? 1 : 0);
    e.lstQueue.UserSelect(1);
    EXPECT_EQ(e.txtDuration.Text(), "300");
    EXPECT_FALSE(e.QueueEdited());  // showing a line's time is no edit
    e.txtDuration.UserType("180");
    SelectFile(e, "D.ZST");
    e.cmdAdd.UserClick();
    ASSERT_EQ(e.Queue().size(), 4u);
    EXPECT_EQ(e.Queue()[3].Dur, 180);
    EXPECT_EQ(e.Queue()[3].Path, kMusic);
    EXPECT_EQ(e.Queue()[3].ZF, "");
    EXPECT_EQ(e.lstQueue.ListIndex(), 1);  // the selection stays
    // The reset readies the box for the next Add; the typed time stays.
    EXPECT_EQ(e.Queue()[1].Dur, 180);
    EXPECT_EQ(e.txtDuration.Text(), reset ? "240" : "180");
    EXPECT_TRUE(e.QueueEdited());
  }
}

TEST_F(PlaylistEditorTest, OnlyTimesAboveTwoChangeTheEntry) {
  auto& e = OpenOnList();
  e.txtDuration.UserType("2");
  EXPECT_EQ(e.Queue()[0].Dur, 200);
  EXPECT_FALSE(e.QueueEdited());
  e.txtDuration.UserType("x");
  EXPECT_EQ(e.Queue()[0].Dur, 200);
  e.txtDuration.UserType("3");
  EXPECT_EQ(e.Queue()[0].Dur, 3);
  EXPECT_TRUE(e.QueueEdited());
  e.txtDuration.UserType("12345");  // cut to four characters
  EXPECT_EQ(e.txtDuration.Text(), "1234");
  EXPECT_EQ(e.Queue()[0].Dur, 1234);
}

TEST_F(PlaylistEditorTest, ATimeOfMoreThanFiveCharactersIsNotShown) {
  WritePlaylist(kList, {{"A.SPC", 123456}, {"B.SPC", 300}});
  Set(key::kCurrentQueue, kList);
  auto& e = Open();
  EXPECT_EQ(e.txtDuration.Text(), "240");  // the box keeps its text
  e.lstQueue.UserSelect(1);
  EXPECT_EQ(e.txtDuration.Text(), "300");
  e.lstQueue.UserSelect(0);
  EXPECT_EQ(e.txtDuration.Text(), "300");
  EXPECT_EQ(e.Queue()[0].Dur, 123456);
}

// In an empty queue no line can be selected: the box is the next Add's time.
TEST_F(PlaylistEditorTest, WithNoLineSelectedTheBoxIsTheNextAddsTime) {
  auto& e = Open();
  e.chkReturnValue.SetValue(0);
  e.txtDuration.UserType("95");
  EXPECT_EQ(e.txtDuration.Text(), "95");
  EXPECT_TRUE(e.txtDuration.Enabled());
  SelectFile(e, "A.SPC");
  e.cmdAdd.UserClick();
  ASSERT_EQ(e.Queue().size(), 1u);
  EXPECT_EQ(e.Queue()[0].Dur, 95);
  e.txtDuration.UserType("x");
  fx.dialogs.strict = true;
  fx.dialogs.Answer(mb::kAnswerOk);
  e.cmdAdd.UserClick();
  ASSERT_EQ(fx.dialogs.shown.size(), 1u);
  EXPECT_EQ(fx.dialogs.shown[0].text, "Please set the duration to a numeric value!");
  EXPECT_EQ(fx.dialogs.shown[0].title, "Nope!");
  EXPECT_EQ(fx.dialogs.shown[0].flags, mb::kOk | mb::kIconWarning);
  EXPECT_EQ(e.Queue().size(), 1u);
  EXPECT_TRUE(e.QueueEdited());  // a refused Add still counts as an edit
}

// A line pressed and released on another moves there (the list's selection
// follows the held button); Alt+Up and Alt+Down move the selected line. Each
// move is an edit, and the saved playlist holds the new order.
TEST_F(PlaylistEditorTest, QueueLinesMoveByDragAndByAltArrows) {
  auto& e = OpenOnList();  // A.SPC 200, B.SPC 300, C.SP1 100
  const auto durations = [&] {
    std::vector<std::int32_t> out;
    for (const auto& q : e.Queue()) out.push_back(q.Dur);
    return out;
  };
  const auto drag = [&](int from, int to, int button = ui::mouse::kLeft) {
    e.lstQueue.UserSelect(from);
    e.lstQueue.UserMouseDown(button, 0);
    e.lstQueue.UserSelect(to);
    e.lstQueue.UserMouseUp(button, 0);
  };
  drag(0, 0);  // a click: no move
  EXPECT_THAT(Names(e), ElementsAre("A.SPC", "B.SPC", "C.SP1"));
  EXPECT_FALSE(e.QueueEdited());
  drag(0, 2, ui::mouse::kRight);
  EXPECT_THAT(Names(e), ElementsAre("A.SPC", "B.SPC", "C.SP1"));
  drag(0, 2);
  EXPECT_THAT(Names(e), ElementsAre("B.SPC", "C.SP1", "A.SPC"));
  EXPECT_THAT(e.lstQueue.Items(), ElementsAre("B.SPC", "C.SP1", "A.SPC"));
  EXPECT_THAT(durations(), ElementsAre(300, 100, 200));
  EXPECT_EQ(e.lstQueue.ListIndex(), 2);
  EXPECT_TRUE(e.QueueEdited());
  const struct {
    int key;
    int shift;
    std::vector<std::string> names;
    std::int32_t selected;
  } keys[] = {
      {ui::kKeyUp, ui::mouse::kAlt, {"B.SPC", "A.SPC", "C.SP1"}, 1},
      {ui::kKeyUp, ui::mouse::kAlt, {"A.SPC", "B.SPC", "C.SP1"}, 0},
      {ui::kKeyUp, ui::mouse::kAlt, {"A.SPC", "B.SPC", "C.SP1"}, 0},  // at the top already
      {ui::kKeyDown, 0, {"A.SPC", "B.SPC", "C.SP1"}, 0},              // the list's own key
      {ui::kKeyDown, ui::mouse::kAlt | ui::mouse::kCtrl, {"A.SPC", "B.SPC", "C.SP1"}, 0},
      {ui::kKeyDown, ui::mouse::kAlt, {"B.SPC", "A.SPC", "C.SP1"}, 1},
      {ui::kKeyDown, ui::mouse::kAlt, {"B.SPC", "C.SP1", "A.SPC"}, 2},
      {ui::kKeyDown, ui::mouse::kAlt, {"B.SPC", "C.SP1", "A.SPC"}, 2},  // at the end already
  };
  for (const auto& k : keys) {
    e.lstQueue.UserKeyDown(k.key, k.shift);
    EXPECT_EQ(Names(e), k.names) << k.key << "/" << k.shift;
    EXPECT_EQ(e.lstQueue.Items(), k.names);
    EXPECT_EQ(e.lstQueue.ListIndex(), k.selected);
  }
  EXPECT_THAT(durations(), ElementsAre(300, 100, 200));
  e.SavePlaylist();
  const auto saved = ReadQueue(fx.services, kList);
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_EQ(saved[0].Filename, "B.SPC");
  EXPECT_EQ(saved[1].Filename, "C.SP1");
  EXPECT_EQ(saved[2].Filename, "A.SPC");
  EXPECT_EQ(saved[2].Dur, 200);
}

TEST_F(PlaylistEditorTest, RemoveTakesTheSelectedLineAndKeepsTheBoxUsable) {
  auto& e = OpenOnList();
  e.lstQueue.SetListIndex(-1);
  e.cmdRemove.UserClick();  // nothing removed, yet counted as an edit
  EXPECT_EQ(e.Queue().size(), 3u);
  EXPECT_TRUE(e.QueueEdited());
  e.lstQueue.UserSelect(1);
  e.lstQueue.UserDblClick();
  EXPECT_THAT(Names(e), ElementsAre("A.SPC", "C.SP1"));
  EXPECT_THAT(e.lstQueue.Items(), ElementsAre("A.SPC", "C.SP1"));
  EXPECT_TRUE(e.QueueEdited());
  e.cmdRemove.UserClick();  // nothing selected now
  EXPECT_EQ(e.Queue().size(), 2u);
  for (int i = 0; i < 2; ++i) {
    e.lstQueue.UserSelect(0);
    e.cmdRemove.UserClick();
  }
  EXPECT_TRUE(e.Queue().empty());
  EXPECT_TRUE(e.txtDuration.Enabled());
  SelectFile(e, "D.ZST");
  e.cmdAdd.UserClick();  // the emptied queue still takes songs
  EXPECT_THAT(Names(e), ElementsAre("D.ZST"));
}

TEST_F(PlaylistEditorTest, RemoveAllAsksAndDoesNotMarkTheQueueEdited) {
  auto& e = OpenOnList();
  fx.dialogs.Answer(mb::kAnswerNo);
  e.mnuItemOptions.Find("mnuRemoveAll")->UserChoose();
  EXPECT_EQ(e.Queue().size(), 3u);
  fx.dialogs.Answer(mb::kAnswerYes);
  e.mnuItemOptions.Find("mnuRemoveAll")->UserChoose();
  EXPECT_EQ(fx.dialogs.shown.back().text, "Are you sure you want to clear the playlist?");
  EXPECT_EQ(fx.dialogs.shown.back().title, "Question");
  EXPECT_TRUE(e.Queue().empty());
  EXPECT_EQ(e.lstQueue.ListCount(), 0);
  EXPECT_FALSE(e.QueueEdited());
  // So OK asks nothing, and writes the emptied queue's settings.
  fx.dialogs.strict = true;
  e.slcbOK.onClick();
  EXPECT_FALSE(e.Loaded());
  EXPECT_TRUE(e.ClosedByOk());
}

TEST_F(PlaylistEditorTest, AddAllRunsAddPerLineWithItsResets) {
  auto& e = OpenOnList();
  e.lstQueue.UserSelect(2);
  e.txtDuration.UserType("90");
  e.mnuItemOptions.Find("mnuAddAll")->UserChoose();
  EXPECT_THAT(Names(e), ElementsAre("A.SPC", "B.SPC", "C.SP1", "A.SPC", "B.SPC", "C.SP1", "D.ZST"));
  // The first takes 90, the box is reset to the default between lines; the
  // selected entry keeps the 90 typed for it.
  EXPECT_THAT(Durs(e), ElementsAre(200, 300, 90, 90, 240, 240, 240));
  EXPECT_EQ(e.flbFiles.ListIndex(), 3);
}

// With no queue line selected (a new playlist), the reset after an Add used
// to empty the box, so every later Add was refused.
TEST_F(PlaylistEditorTest, AfterNewPlaylistEachAddTakesTheTimeTheBoxWasResetTo) {
  auto& e = OpenOnList();
  e.lstQueue.UserSelect(1);
  ASSERT_EQ(e.txtDuration.Text(), "300");
  e.mnuFileOp.Find("mnuNewPlaylist")->UserChoose();
  fx.dialogs.strict = true;  // no refusal box
  e.mnuItemOptions.Find("mnuAddAll")->UserChoose();
  EXPECT_THAT(Names(e), ElementsAre("A.SPC", "B.SPC", "C.SP1", "D.ZST"));
  EXPECT_THAT(Durs(e), ElementsAre(300, 240, 240, 240));
  EXPECT_EQ(e.txtDuration.Text(), "240");
  SelectFile(e, "B.SPC");
  e.cmdAdd.UserClick();
  EXPECT_EQ(e.Queue().back().Dur, 240);
  // Typing with no line selected sets the next Add's time.
  e.txtDuration.UserType("5");
  EXPECT_EQ(e.txtDuration.Text(), "5");
}

// "Reset on add" after an Add or "Add all files" changes no entry the user
// did not touch: a playlist of 20 s songs stays at 20 s.
TEST_F(PlaylistEditorTest, TheResetAfterAnAddChangesNoOtherEntry) {
  WritePlaylist(kList, {{"A.SPC", 20}, {"B.SPC", 20}, {"C.SP1", 20}});
  Set(key::kCurrentQueue, kList);
  auto& e = Open();
  ASSERT_EQ(e.lstQueue.ListIndex(), 0);
  ASSERT_EQ(e.txtDuration.Text(), "20");
  SelectFile(e, "D.ZST");
  e.cmdAdd.UserClick();
  e.lstQueue.UserSelect(2);  // shows its 20 s, which the first song takes
  e.mnuItemOptions.Find("mnuAddAll")->UserChoose();
  EXPECT_THAT(Durs(e), ElementsAre(20, 20, 20, 20, 20, 240, 240, 240));
  EXPECT_EQ(e.txtDuration.Text(), "240");
}

TEST_F(PlaylistEditorTest, AddAllReportsARefusedDurationOnce) {
  auto& e = Open();
  e.txtDuration.UserType("z");
  fx.dialogs.strict = true;
  fx.dialogs.Answer(mb::kAnswerOk);
  e.AddAllFiles();
  EXPECT_EQ(fx.dialogs.shown.size(), 1u);
  EXPECT_TRUE(e.Queue().empty());
  EXPECT_TRUE(e.QueueEdited());
}

TEST_F(PlaylistEditorTest, SetDefaultAsksAgainUntilANumberOrNo) {
  auto& e = Open();
  fx.dialogs.AnswerInput("soon");
  fx.dialogs.Answer(mb::kAnswerYes);
  fx.dialogs.AnswerInput(std::nullopt);  // cancel answers empty text
  fx.dialogs.Answer(mb::kAnswerYes);
  fx.dialogs.AnswerInput("300");
  e.cmdDefaultDuration.UserClick();
  EXPECT_EQ(e.DefaultDuration(), 300);
  EXPECT_THAT(fx.dialogs.inputPrompts, ElementsAre("Type in a default duration (in seconds)",
                                                   "Type in a default duration (in seconds)",
                                                   "Type in a default duration (in seconds)"));
  ASSERT_EQ(fx.dialogs.shown.size(), 2u);
  EXPECT_EQ(fx.dialogs.shown[0].text,
            "Wait a sec, you didn't type in a number there.\r\n\r\nDo you want to try it again?");
  EXPECT_EQ(fx.dialogs.shown[0].flags, mb::kYesNo | mb::kIconQuestion);

  fx.dialogs.AnswerInput("x");
  fx.dialogs.Answer(mb::kAnswerNo);
  e.SetDefault();
  EXPECT_EQ(e.DefaultDuration(), 300);
  EXPECT_TRUE(profile.writes.empty());  // stored by OK only
}

TEST_F(PlaylistEditorTest, FolderPickerRetriesARefusedFolder) {
  fx.files.AddFolder("C:\\Games\\Zelda");
  fx.files.AddFile("C:\\Games\\Zelda\\Z1.SPC", Untagged());
  auto& e = Open();
  fx.dialogs.AnswerFolder("c:\\nowhere");
  fx.dialogs.Answer(mb::kAnswerNo);
  e.mnuPickFiles.Find("mnuFromFolder")->UserChoose();
  EXPECT_EQ(fx.dialogs.shown.back().text,
            "Sorry, you can't select that folder.\r\n\r\nDo you want to try again?");
  EXPECT_EQ(fx.dialogs.shown.back().title, "Can't do that");
  EXPECT_EQ(e.flbFiles.Path(), kMusic);

  fx.dialogs.AnswerFolder("c:\\nowhere");
  fx.dialogs.Answer(mb::kAnswerYes);
  fx.dialogs.AnswerFolder("c:\\games\\zelda");
  e.FromFolder();
  EXPECT_THAT(fx.dialogs.folderTitles.back(), "Choose a folder of SPC Files:");
  EXPECT_EQ(e.flbFiles.Path(), "c:\\games\\zelda");
  EXPECT_EQ(e.lblPath.Caption(), "c:\\games\\zelda");
  EXPECT_THAT(e.flbFiles.Items(), ElementsAre("Z1.SPC"));
  EXPECT_EQ(e.flbFiles.ListIndex(), 0);
  EXPECT_FALSE(e.ZipMode());

  fx.dialogs.AnswerFolder("");  // cancelled: nothing changes
  e.FromFolder();
  EXPECT_EQ(e.flbFiles.Path(), "c:\\games\\zelda");
}

TEST_F(PlaylistEditorTest, ArchiveModeListsSongsInArchiveOrder) {
  MakeArchive(kArchive, {{.name = "SONG01.SPC", .data = Untagged()},
                         {.name = "notes.txt", .data = "hi"},
                         {.name = "set/TRACK.ZS1", .data = "state"},
                         {.name = "Alpha.spc", .data = Untagged()}});
  auto& e = Open();
  fx.dialogs.AnswerOpen(std::string(kArchive));
  e.mnuPickFiles.Find("mnuFromZip")->UserChoose();
  ASSERT_EQ(fx.dialogs.openRequests.size(), 1u);
  EXPECT_EQ(fx.dialogs.openRequests[0].title, "Select a Zip file");
  EXPECT_EQ(fx.dialogs.openRequests[0].filter, "Zip Files (*.zip)|*.zip|All Files (*.*)|*.*");
  EXPECT_EQ(fx.dialogs.openRequests[0].fileName, "");
  EXPECT_THAT(e.lstZipList.Items(), ElementsAre("SONG01.SPC", "set\\TRACK.ZS1", "Alpha.spc"));
  EXPECT_TRUE(e.lstZipList.Visible());
  EXPECT_TRUE(e.ZipMode());
  EXPECT_EQ(e.ArchivePath(), kArchive);
  EXPECT_EQ(e.lblPath.Caption(), kArchive);
  EXPECT_TRUE(e.mnuPickFiles.Find("mnuBackToFiles")->Enabled());
  EXPECT_THAT(KeysWritten(), ElementsAre(std::string("RecentZipFolder=") + kArchive));
  // The archive list lies in front of the file list now.
  const auto& stack = e.pctFileFrame.Controls();
  EXPECT_EQ(stack.back(), &e.lstZipList);
  // The narrower archive list leaves no strip of the file list showing.
  EXPECT_FALSE(e.flbFiles.Visible());
  EXPECT_EQ(e.pctFileFrame.BackColour(), e.lstZipList.BackColour());

  e.cmdAdd.UserClick();  // no archive line selected yet: nothing
  EXPECT_TRUE(e.Queue().empty());
  EXPECT_FALSE(e.QueueEdited());
  e.lstZipList.UserSelect(1);
  e.lstZipList.UserKeyPress(ui::kKeyEnter);
  ASSERT_EQ(e.Queue().size(), 1u);
  EXPECT_EQ(e.Queue()[0], (QueueEntry{"", "set\\TRACK.ZS1", 240, kArchive}));

  // The next pick is preset with the archive picked last.
  fx.dialogs.AnswerOpen(std::nullopt);
  e.FromZipFile();
  EXPECT_EQ(fx.dialogs.openRequests[1].fileName, kArchive);

  e.mnuPickFiles.Find("mnuBackToFiles")->UserChoose();
  EXPECT_FALSE(e.ZipMode());
  EXPECT_FALSE(e.lstZipList.Visible());
  EXPECT_TRUE(e.flbFiles.Visible());
  EXPECT_FALSE(e.mnuPickFiles.Find("mnuBackToFiles")->Enabled());
  EXPECT_EQ(e.lblPath.Caption(), kMusic);
  SelectFile(e, "B.SPC");
  e.cmdAdd.UserClick();
  EXPECT_EQ(e.Queue().back().Filename, "B.SPC");
  EXPECT_EQ(e.Queue().back().Path, kMusic);

  // A folder picked in archive mode brings the file list back too.
  fx.dialogs.AnswerOpen(std::string(kArchive));
  e.FromZipFile();
  ASSERT_FALSE(e.flbFiles.Visible());
  fx.dialogs.AnswerFolder(kMusic);
  e.FromFolder();
  EXPECT_FALSE(e.ZipMode());
  EXPECT_TRUE(e.flbFiles.Visible());
  EXPECT_EQ(e.pctFileFrame.Controls().back(), &e.flbFiles);
  EXPECT_EQ(e.pctFileFrame.BackColour(), ui::Rgb(64, 64, 64));
}

TEST_F(PlaylistEditorTest, ArchivePathLabelCutsAt26Characters) {
  EXPECT_EQ(FrmPlaylistControl::ShortArchiveLabel("C:\\ZIPS\\abcdefghijklm.zip"),
            "C:\\ZIPS\\abcdefghijklm.zip");
  EXPECT_EQ(FrmPlaylistControl::ShortArchiveLabel("C:\\ZIPS\\abcdefghijklmn.zip"),
            "C:\\ZIPS\\abcdefghijklmn.zi...");
  EXPECT_EQ(std::string("C:\\ZIPS\\abcdefghijklm.zip").size(), 25u);
}

TEST_F(PlaylistEditorTest, AMissingArchiveIsReportedAndChangesNothing) {
  auto& e = Open();
  fx.dialogs.AnswerOpen(std::string("C:\\ZIPS\\gone.zip"));
  e.FromZipFile();
  ASSERT_EQ(fx.dialogs.shown.size(), 1u);
  EXPECT_THAT(fx.dialogs.shown[0].text, ::testing::HasSubstr("53"));
  EXPECT_FALSE(e.ZipMode());
  EXPECT_TRUE(profile.writes.empty());
}

TEST_F(PlaylistEditorTest, CheckFilenameLooksForSpOrZsInTheExtension) {
  const struct {
    const char* name;
    bool ok;
  } cases[] = {{"a.spc", true},  {"a.SP1", true}, {"a.zst", true}, {"a.zs3", true},         {"a.wasp", true},
               {"a.txt", false}, {"spc", false},  {"a.s", false},  {"set\\TRACK.ZS1", true}};
  for (const auto& c : cases) EXPECT_EQ(FrmPlaylistControl::CheckFilename(c.name), c.ok) << c.name;
}

TEST_F(PlaylistEditorTest, EnterInEveryListAddsTheShownListsSelection) {
  auto& e = OpenOnList();
  e.chkReturnValue.SetValue(0);
  SelectFile(e, "D.ZST");
  e.flbFiles.UserKeyPress(ui::kKeyEnter);
  e.lstQueue.UserSelect(0);
  e.lstQueue.UserKeyPress(ui::kKeyEnter);  // adds, does not remove
  e.lstQueue.UserKeyPress('a');
  EXPECT_THAT(Names(e), ElementsAre("A.SPC", "B.SPC", "C.SP1", "D.ZST", "D.ZST"));
  e.flbFiles.UserDblClick();
  EXPECT_EQ(e.Queue().size(), 6u);
}

TEST_F(PlaylistEditorTest, DragFromTheFileListAddsAndBackRemoves) {
  auto& e = OpenOnList();
  ui::Toolkit& ui = fx.toolkit;
  SelectFile(e, "D.ZST");
  e.flbFiles.UserMouseDown(ui::mouse::kLeft, 0);
  ASSERT_EQ(ui.DragSource(), &e.flbFiles);
  for (ui::Control* c :
       std::initializer_list<ui::Control*>{&e.cmdAdd, &e.cmdRemove, &e.cmdGetFiles, &e.cmdPlaylistActions,
                                           &e.cmdDefaultDuration, &e.txtDuration, &e.lblQueueFileName}) {
    ui.UserDragOver(e, c, 10, 10);
    EXPECT_EQ(e.flbFiles.DragIcon(), MousePointer::NoDrop) << c->Name();
    ui.UserDragOver(e, &e.lstQueue, 10, 10);
    EXPECT_EQ(e.flbFiles.DragIcon(), MousePointer::Default) << c->Name();
  }
  ui.UserDragOver(e, &e.cmdAdd, 10, 10);
  ui.UserDrop(e, &e.cmdAdd, 10, 10);  // a drop there does nothing
  EXPECT_EQ(e.Queue().size(), 3u);

  e.flbFiles.UserMouseDown(ui::mouse::kLeft, 0);
  ui.UserDragOver(e, &e.lstQueue, 10, 10);
  ui.UserDrop(e, &e.lstQueue, 10, 10);
  EXPECT_THAT(Names(e), ElementsAre("A.SPC", "B.SPC", "C.SP1", "D.ZST"));
  EXPECT_EQ(e.flbFiles.DragIcon(), MousePointer::Default);
  EXPECT_EQ(ui.DragSource(), nullptr);

  // A press and release on the file list is a click, not a drop there: it
  // removes nothing, also when the selected queue line has the file's name.
  SelectFile(e, "B.SPC");
  e.lstQueue.UserSelect(1);
  e.flbFiles.UserMouseDown(ui::mouse::kLeft, 0);
  ui.UserDrop(e, &e.flbFiles, 10, 10);
  EXPECT_THAT(Names(e), ElementsAre("A.SPC", "B.SPC", "C.SP1", "D.ZST"));

  e.flbFiles.UserMouseDown(ui::mouse::kRight, 0);
  EXPECT_EQ(ui.DragSource(), nullptr);  // only the left button drags
}

TEST_F(PlaylistEditorTest, MenusOpenBelowTheirControls) {
  auto& e = Open();
  fx.screen.metrics[metric::kCxFixedFrame] = 3;
  fx.screen.metrics[metric::kCyFixedFrame] = 3;
  std::vector<std::string> opened;
  fx.toolkit.headlessPopup = [&](ui::Menu& m) { opened.push_back(m.Name()); };
  e.cmdGetFiles.UserClick();
  e.cmdPlaylistActions.UserClick();
  e.slcbMenuItems.onClick();
  EXPECT_THAT(opened, ElementsAre("mnuPickFiles", "mnuFileOp", "mnuItemOptions"));
  const ui::Point a = e.MenuPlace(e.cmdGetFiles);
  EXPECT_EQ(a.x, e.Left() + 45 + 6150);
  EXPECT_EQ(a.y, e.Top() + 45 + 1470 + 315);
  const ui::Point q = e.MenuPlace(e.slcbMenuItems, 30);
  EXPECT_EQ(q.y, e.Top() + 45 + 3150 + 405 + 30);
  std::vector<std::string> captions;
  for (const auto* m : {&e.mnuPickFiles, &e.mnuFileOp, &e.mnuItemOptions})
    for (const auto& item : m->Items()) captions.push_back(item->Caption());
  EXPECT_THAT(captions,
              ElementsAre("From &folder...", "From &Zip file...", "-", "Back to Files &mode", "&New Playlist",
                          "&Load Playlist", "Load &Internal Playlist", "&Save Playlist", "-",
                          "Save Queue &As...", "Add all files", "Remove all files"));
  EXPECT_FALSE(e.mnuPickFiles.Find("mnuBackToFiles")->Enabled());
}

// ---- Tag times ----

TEST_F(PlaylistEditorTest, SongsWithATaggedTimeTakeIt) {
  fx.files.AddFile(std::string(kMusic) + "\\E.SPC", Song(60, 5000));          // 65 s
  fx.files.AddFile(std::string(kMusic) + "\\F.SPC", Song(125, 10001, true));  // 135.001 s up to 136
  std::string damaged = Song(60, 5000);
  damaged[0xA9] = 'x';
  damaged[0xAA] = '?';
  fx.files.AddFile(std::string(kMusic) + "\\G.SPC", damaged);
  MakeArchive(kArchive, {{.name = "in/H.SPC", .data = Song(100, 0)}, {.name = "I.SPC", .data = Untagged()}});
  for (const char* setting : {"", "1", "0"}) {
    SCOPED_TRACE(std::string("switch '") + setting + "'");
    if (*setting) Set(key::kPlaylistTimesFromTags, setting);
    const bool on = std::string(setting) != "0";
    auto& e = OpenOnList();
    e.chkReturnValue.SetValue(0);
    e.txtDuration.UserType("77");
    for (const char* name : {"E.SPC", "F.SPC", "G.SPC", "A.SPC"}) {
      SelectFile(e, name);
      e.Add();
    }
    fx.dialogs.AnswerOpen(std::string(kArchive));
    e.FromZipFile();
    e.AddAllFiles();
    EXPECT_THAT(Names(e), ElementsAre("A.SPC", "B.SPC", "C.SP1", "E.SPC", "F.SPC", "G.SPC", "A.SPC",
                                      "in\\H.SPC", "I.SPC"));
    if (on) {
      EXPECT_THAT(Durs(e), ElementsAre(77, 300, 100, 65, 136, 77, 77, 100, 77));
    } else {
      EXPECT_THAT(Durs(e), ElementsAre(77, 300, 100, 77, 77, 77, 77, 77, 77));
    }
    // The box is the next Add's time, whatever a tag said.
    EXPECT_EQ(e.txtDuration.Text(), "77");
  }
}

TEST(SongTimes, ArchiveMembersAreReadWithoutUnpacking) {
  testing::FakeFileSystem files;
  // A song with an extended tag (longer than header and body) is read whole.
  Xid6Times xt;
  xt.intro = 90 * kXid6TicksPerSecond;
  xt.fade = 4 * kXid6TicksPerSecond;
  const auto x = BuildXid6(xt);
  std::string extended = Song(30, 0);
  extended.append(x.begin(), x.end());
  const auto info =
      ParseId666File(std::span(reinterpret_cast<const std::uint8_t*>(extended.data()), extended.size()));
  ASSERT_TRUE(info && info->xid6);
  const auto extendedTime = PlayingSeconds(*info);
  ASSERT_TRUE(extendedTime.has_value());
  ASSERT_NE(*extendedTime, 30);
  ZipBuilder b;
  b.Add({.name = "a/B.SPC", .data = Song(30, 0)});
  b.Add({.name = "C.SPC", .data = Song(40, 1500), .method = 0});
  b.Add({.name = "tiny.spc", .data = "short"});
  b.Add({.name = "X.SPC", .data = extended});
  b.Add({.name = "liar.spc", .data = extended, .crc = 1234});
  b.Add({.name = "plain liar.spc", .data = Song(50, 0), .crc = 1234});
  files.AddFile("C:\\x.zip", b.Build());
  files.AddFile("C:\\bad.zip", "not an archive");
  SongTimes times(files);
  EXPECT_EQ(times.ArchiveMember("C:\\x.zip", "a\\B.SPC"), 30);
  EXPECT_EQ(times.ArchiveMember("C:\\x.zip", "C.SPC"), 42);
  EXPECT_EQ(times.ArchiveMember("C:\\x.zip", "X.SPC"), extendedTime);
  EXPECT_EQ(times.ArchiveMember("C:\\x.zip", "liar.spc"), std::nullopt);  // read whole: fails its CRC
  // Only the header of a song without extended tag is read; its CRC is
  // checked when it is unpacked for playing.
  EXPECT_EQ(times.ArchiveMember("C:\\x.zip", "plain liar.spc"), 50);
  EXPECT_EQ(times.ArchiveMember("C:\\x.zip", "tiny.spc"), std::nullopt);
  EXPECT_EQ(times.ArchiveMember("C:\\x.zip", "none.spc"), std::nullopt);
  EXPECT_EQ(times.ArchiveMember("C:\\bad.zip", "C.SPC"), std::nullopt);
  EXPECT_EQ(times.ArchiveMember("C:\\gone.zip", "C.SPC"), std::nullopt);
  EXPECT_EQ(times.ArchiveMember("C:\\x.zip", "C.SPC"), 42);  // back to the first
}

TEST(SongTimes, ArchiveMembersAreFoundByTheirNamesInTheActiveCodePage) {
  testing::FakeFileSystem files;
  ZipBuilder b;
  b.Add({.name = "Caf\xC3\xA9.spc", .data = Song(30, 0), .flags = kZipUtf8Flag});
  b.Add({.name = "d\xE9j\xE0.spc", .data = Song(40, 0)});
  files.AddFile("C:\\x.zip", b.Build());
  for (const bool utf8Active : {false, true}) {
    SCOPED_TRACE(utf8Active);
    testing::FakeTextCodes codes;
    codes.activeIsUtf8 = utf8Active;
    SongTimes times(files, &codes);
    EXPECT_EQ(times.ArchiveMember("C:\\x.zip", *codes.ActiveFromUtf8("Caf\xC3\xA9.spc")), 30);
    EXPECT_EQ(times.ArchiveMember("C:\\x.zip", *codes.ActiveFromUtf8("d\xC3\xA9j\xC3\xA0.spc")), 40);
  }
}

}  // namespace
}  // namespace lirko
