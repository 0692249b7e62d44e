// The playlist editor's file actions headless: New, Load, Load Internal,
// Save, Save As, the question loops of OK, Cancel, the settings each one
// writes, and the entry point the viewer calls.
#include "playlist/playlist_editor.h"
#include "unit/playlist_editor_fixture.h"

namespace lirko {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::kList;
using testing::kMusic;
using testing::PlaylistEditorTest;

constexpr const char* kUnsaved =
    "You've changed the contents of the queue, but you haven't saved.\r\n\r\nDo you want to save your work?";
constexpr const char* kDiscard = "Are you sure you want to discard changes?";
constexpr const char* kWarning =
    "Warning! You've edited the current queue, but haven't saved it.\r\n\r\nDo you wish to do so?";

class PlaylistActionsTest : public PlaylistEditorTest {
 protected:
  // Without "Reset on add", which would empty the box of a queue without
  // a selected line and refuse the second Add.
  void AddTwo(FrmPlaylistControl& e) {
    e.chkReturnValue.SetValue(0);
    SelectFile(e, "A.SPC");
    e.Add();
    SelectFile(e, "B.SPC");
    e.Add();
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> t;
    for (const auto& b : fx.dialogs.shown) t.push_back(b.text);
    return t;
  }
};

TEST_F(PlaylistActionsTest, NewThenOkSavesUnderTheTypedNameWithTheExtensionAdded) {
  auto& e = OpenOnList();
  e.mnuFileOp.Find("mnuNewPlaylist")->UserChoose();  // the list was not edited: no question
  EXPECT_EQ(e.lblQueueFileName.Caption(), "New Queue");
  EXPECT_EQ(e.QueueFile(), "");
  EXPECT_TRUE(e.Queue().empty());
  EXPECT_TRUE(e.txtDuration.Enabled());  // the time for the next Add
  EXPECT_TRUE(e.QueueEdited());
  AddTwo(e);
  fx.dialogs.strict = true;
  fx.dialogs.Answer(mb::kAnswerYes);
  fx.dialogs.AnswerSave(std::string("C:\\LISTS\\mix"));
  e.slcbOK.onClick();
  EXPECT_THAT(Texts(), ElementsAre(kUnsaved));
  EXPECT_EQ(fx.dialogs.shown[0].flags, mb::kYesNoCancel | mb::kIconQuestion);
  ASSERT_EQ(fx.dialogs.saveRequests.size(), 1u);
  EXPECT_EQ(fx.dialogs.saveRequests[0].title, "Save As");
  EXPECT_EQ(fx.dialogs.saveRequests[0].filter,
            "Lirk\xE9 playlists (*.lpl)|*.lpl|M3U8 playlists (*.m3u8)|*.m3u8|All Files (*.*)|*.*");
  EXPECT_EQ(fx.dialogs.saveRequests[0].flags, ofn::kOverwritePrompt | ofn::kHideReadOnly);
  EXPECT_EQ(fx.dialogs.saveRequests[0].defaultExt, "lpl");
  EXPECT_THAT(fx.files.Contents("C:\\LISTS\\mix.lpl"), HasSubstr("Filename=B.SPC"));
  EXPECT_FALSE(fx.files.Exists("C:\\LISTS\\mix"));
  EXPECT_THAT(KeysWritten(), ElementsAre("DefDuration=240", "CurrentQueue=C:\\LISTS\\mix.lpl"));
  EXPECT_FALSE(e.Loaded());
  EXPECT_TRUE(e.ClosedByOk());
  EXPECT_TRUE(e.PlayListChanged());
}

TEST_F(PlaylistActionsTest, ACancelledSaveAsAsksWhetherToDiscard) {
  auto& e = Open();
  e.NewPlaylist();
  AddTwo(e);
  fx.dialogs.strict = true;
  fx.dialogs.Answer(mb::kAnswerYes);    // save your work?
  fx.dialogs.AnswerSave(std::nullopt);  // Save As cancelled
  fx.dialogs.Answer(mb::kAnswerNo);     // discard? No: Save As again
  fx.dialogs.AnswerSave(std::nullopt);
  fx.dialogs.Answer(mb::kAnswerCancel);  // the editor stays open
  e.Ok();
  EXPECT_THAT(Texts(), ElementsAre(kUnsaved, kDiscard, kDiscard));
  EXPECT_EQ(fx.dialogs.saveRequests.size(), 2u);
  EXPECT_TRUE(e.Loaded());
  EXPECT_TRUE(KeysWritten().empty());
  EXPECT_TRUE(e.PlayListChanged());  // every save attempt sets it

  fx.dialogs.Answer(mb::kAnswerYes);
  fx.dialogs.AnswerSave(std::nullopt);
  fx.dialogs.Answer(mb::kAnswerYes);  // discard: close without settings
  e.Ok();
  EXPECT_FALSE(e.Loaded());
  EXPECT_FALSE(e.ClosedByOk());
  EXPECT_TRUE(KeysWritten().empty());
}

TEST_F(PlaylistActionsTest, OkAnswersNoAndCancel) {
  for (const int answer : {mb::kAnswerNo, mb::kAnswerCancel}) {
    auto& e = OpenOnList();
    const std::string before = fx.files.Contents(kList);
    e.lstQueue.UserSelect(0);
    e.cmdRemove.UserClick();
    fx.dialogs.Answer(answer);
    e.Ok();
    EXPECT_EQ(e.Loaded(), answer == mb::kAnswerCancel);
    EXPECT_EQ(fx.files.Contents(kList), before);
    EXPECT_TRUE(KeysWritten().empty());
    EXPECT_FALSE(e.PlayListChanged());
  }
}

// A save of what was read could only lose what the reader left out.
TEST_F(PlaylistActionsTest, OkWithoutChangesWritesNoPlaylist) {
  WritePlaylist(kList, {{"A.SPC", 3}, {"B.SPC", 300}});
  const std::string before = fx.files.Contents(kList);
  Set(key::kCurrentQueue, kList);
  auto& e = Open();
  fx.dialogs.strict = true;
  e.Ok();
  EXPECT_EQ(fx.files.Contents(kList), before);
  EXPECT_THAT(KeysWritten(), ElementsAre("DefDuration=240", std::string("CurrentQueue=") + kList));
  EXPECT_FALSE(e.PlayListChanged());
  EXPECT_FALSE(e.Loaded());
}

TEST_F(PlaylistActionsTest, AnM3uFromElsewhereLoadsAndSavesInEitherFormat) {
  const std::string m3u = "C:\\LISTS\\other.m3u8";
  // A song this Windows cannot name is told, not put in the queue.
  fx.files.AddFile(m3u,
                   "#EXTM3U\r\n#EXTINF:125,A\r\n..\\music\\A.SPC\r\nC:\\music\\\xE3\x81\x82.spc\r\n"
                   "#EXTINF:7,C\r\nC:/music/C.SP1\r\n");
  auto& e = Open();
  fx.dialogs.AnswerOpen(m3u);
  e.LoadPlaylist();
  EXPECT_EQ(fx.dialogs.openRequests[0].filter,
            "Lirk\xE9 playlists (*.lpl)|*.lpl|M3U playlists (*.m3u;*.m3u8)|*.m3u;*.m3u8|All Files (*.*)|*.*");
  EXPECT_THAT(Names(e), ElementsAre("A.SPC", "C.SP1"));
  EXPECT_THAT(Durs(e), ElementsAre(125, 7));
  ASSERT_EQ(fx.dialogs.shown.size(), 1u);
  EXPECT_THAT(fx.dialogs.shown[0].text, HasSubstr("1 song(s)"));
  // A save must not write over the list without that song: it has no file now.
  EXPECT_EQ(e.lblQueueFileName.Caption(), "New Queue");
  EXPECT_EQ(e.QueueFile(), "");

  fx.dialogs.AnswerSave(std::string("C:\\LISTS\\mine.m3u8"));
  e.SaveQueueAs();
  EXPECT_EQ(fx.files.Contents("C:\\LISTS\\mine.m3u8"),
            "#EXTM3U\r\n#EXTINF:125,A\r\nC:\\music\\A.SPC\r\n#EXTINF:7,C\r\nC:\\music\\C.SP1\r\n");
  EXPECT_EQ(e.QueueFile(), "C:\\LISTS\\mine.m3u8");
  EXPECT_THAT(Names(e), ElementsAre("A.SPC", "C.SP1"));  // read back

  fx.dialogs.AnswerSave(std::string("C:\\LISTS\\mine.lpl"));
  e.SaveQueueAs();
  EXPECT_THAT(fx.files.Contents("C:\\LISTS\\mine.lpl"), HasSubstr("Filename=C.SP1;Dur=7;ZF="));
  EXPECT_THAT(Durs(e), ElementsAre(125, 7));
}

TEST_F(PlaylistActionsTest, APlaylistHoldingSongsNotFoundIsNotSavedAsM3u) {
  fx.files.AddFile(kList,
                   "[Queue]\r\nQueue0=Path=E:\\GONE\\;Filename=gone.spc;Dur=20;ZF=\r\n"
                   "Queue1=Path=c:\\music\\;Filename=A.SPC;Dur=20;ZF=\r\n");
  Set(key::kCurrentQueue, kList);
  fx.dialogs.Answer(mb::kAnswerOk);  // the load's note of the song not found
  auto& e = Open();
  ASSERT_THAT(Names(e), ElementsAre("A.SPC"));
  fx.dialogs.AnswerSave(std::string("C:\\LISTS\\copy.m3u8"));
  e.SaveQueueAs();
  EXPECT_FALSE(fx.files.Exists("C:\\LISTS\\copy.m3u8"));
  EXPECT_THAT(fx.dialogs.shown.back().text, HasSubstr("an M3U playlist cannot keep them"));
  EXPECT_THAT(Names(e), ElementsAre("A.SPC"));
}

TEST_F(PlaylistActionsTest, OkLeavesAnUneditedM3uAsItWas) {
  const std::string m3u = "C:\\LISTS\\other.m3u";
  const std::string text = "#EXTM3U\r\n#EXTGRP:kept\r\n#EXTINF:3,A\r\nc:\\music\\A.SPC\r\n";
  fx.files.AddFile(m3u, text);
  Set(key::kCurrentQueue, m3u);
  auto& e = Open();
  EXPECT_THAT(Names(e), ElementsAre("A.SPC"));
  fx.dialogs.strict = true;
  e.Ok();
  EXPECT_EQ(fx.files.Contents(m3u), text);
  EXPECT_THAT(KeysWritten(), ElementsAre("DefDuration=240", "CurrentQueue=" + m3u));
}

TEST_F(PlaylistActionsTest, TheMainWindowsQueueWithoutAFileOpensUnsavedAndCanBeSaved) {
  WritePlaylist(kList, {{"A.SPC", 200}});
  Set(key::kCurrentQueue, kList);  // not the queue that plays
  w = std::make_unique<FrmPlaylistControl>(fx.services, zipLists);
  w->SetUnsavedQueue({{"c:\\music\\", "C.SP1", 7, ""}, {"c:\\music\\", "B.SPC", 9, ""}});
  w->Show();
  FrmPlaylistControl& e = *w;
  EXPECT_THAT(Names(e), ElementsAre("C.SP1", "B.SPC"));
  EXPECT_EQ(e.lblQueueFileName.Caption(), "Internal Queue");
  EXPECT_EQ(e.QueueFile(), "");
  EXPECT_TRUE(e.QueueEdited());
  fx.dialogs.strict = true;
  fx.dialogs.Answer(mb::kAnswerYes);
  fx.dialogs.AnswerSave(std::string("C:\\LISTS\\together.m3u8"));
  e.Ok();
  EXPECT_EQ(fx.files.Contents("C:\\LISTS\\together.m3u8"),
            "#EXTM3U\r\n#EXTINF:7,C\r\nc:\\music\\C.SP1\r\n#EXTINF:9,B\r\nc:\\music\\B.SPC\r\n");
  EXPECT_THAT(KeysWritten(), ElementsAre("DefDuration=240", "CurrentQueue=C:\\LISTS\\together.m3u8"));
  EXPECT_TRUE(e.PlayListChanged());
}

// Ten entries, the first five on a drive not plugged in: OK keeps them all,
// and a save after an edit writes them back where they were.
TEST_F(PlaylistActionsTest, EntriesWithMissingSongsAreKeptAndToldOnce) {
  std::string text = "[Queue]\r\n";
  for (int i = 0; i < 10; ++i) {
    const std::string folder = i < 5 ? "E:\\GONE\\" : std::string(kMusic) + "\\";
    static const char* const kGood[] = {"A.SPC", "B.SPC", "C.SP1", "D.ZST", "A.SPC"};
    const std::string name = i < 5 ? "gone" + std::to_string(i) + ".spc" : kGood[i - 5];
    text += "Queue" + std::to_string(i) + "=Path=" + folder + ";Filename=" + name + ";Dur=20;ZF=\r\n";
  }
  fx.files.AddFile(kList, text);
  Set(key::kCurrentQueue, kList);
  fx.dialogs.strict = true;
  fx.dialogs.Answer(mb::kAnswerOk);
  auto& e = Open();
  ASSERT_EQ(fx.dialogs.shown.size(), 1u);
  EXPECT_EQ(fx.dialogs.shown[0].title, "Songs not found");
  EXPECT_THAT(fx.dialogs.shown[0].text, HasSubstr("5 entries of Evening"));
  EXPECT_EQ(e.Queue().size(), 5u);
  e.Ok();  // not edited: nothing written
  EXPECT_EQ(fx.files.Contents(kList), text);

  fx.dialogs.Answer(mb::kAnswerOk);
  auto& again = Open();  // told again on the next open, once
  EXPECT_EQ(fx.dialogs.shown.size(), 2u);
  again.chkReturnValue.SetValue(0);
  again.lstQueue.UserSelect(0);
  again.cmdRemove.UserClick();  // one good song removed
  fx.dialogs.Answer(mb::kAnswerYes);
  again.Ok();
  EXPECT_EQ(fx.dialogs.shown.size(), 3u);  // "save your work?" only
  std::vector<std::string> saved;
  for (const auto& entry : ReadPlaybackQueue(fx.services, kList)) saved.push_back(entry.Filename);
  EXPECT_THAT(saved, ElementsAre("gone0.spc", "gone1.spc", "gone2.spc", "gone3.spc", "gone4.spc", "B.SPC",
                                 "C.SP1", "D.ZST", "A.SPC"));
}

TEST_F(PlaylistActionsTest, ADefaultOfZeroIsNotStored) {
  auto& e = Open();
  fx.dialogs.AnswerInput("0");
  e.SetDefault();
  EXPECT_EQ(e.DefaultDuration(), 0);
  e.Ok();
  EXPECT_THAT(KeysWritten(), ElementsAre("CurrentQueue="));
}

TEST_F(PlaylistActionsTest, CancelAsksNothingAndWritesNothing) {
  auto& e = OpenOnList();
  const std::string before = fx.files.Contents(kList);
  AddTwo(e);
  fx.dialogs.AnswerInput("99");
  e.SetDefault();
  fx.dialogs.strict = true;
  e.slcbCancel.onClick();
  EXPECT_FALSE(e.Loaded());
  EXPECT_TRUE(fx.dialogs.shown.empty());
  EXPECT_EQ(fx.files.Contents(kList), before);
  EXPECT_TRUE(KeysWritten().empty());
}

// Esc is Cancel; with edits a stray press asks first, and only Yes loses
// them. Enter in the duration box closes nothing.
TEST_F(PlaylistActionsTest, EscCancelsAfterAskingAboutEditsAndEnterClosesNothing) {
  auto& e = OpenOnList();
  const std::string before = fx.files.Contents(kList);
  fx.dialogs.strict = true;
  e.txtDuration.SetFocus();
  EXPECT_FALSE(e.UserDialogKey(ui::kKeyEnter, 0));
  EXPECT_TRUE(e.Loaded());
  AddTwo(e);
  fx.dialogs.Answer(mb::kAnswerNo);
  EXPECT_TRUE(e.UserDialogKey(ui::kKeyEscape, 0));
  EXPECT_TRUE(e.Loaded());
  EXPECT_THAT(Texts(), ElementsAre(kDiscard));
  EXPECT_EQ(fx.dialogs.shown[0].flags, mb::kYesNo | mb::kIconQuestion);
  fx.dialogs.Answer(mb::kAnswerYes);
  EXPECT_TRUE(e.UserDialogKey(ui::kKeyEscape, 0));
  EXPECT_FALSE(e.Loaded());
  EXPECT_FALSE(e.ClosedByOk());
  EXPECT_EQ(fx.files.Contents(kList), before);
  EXPECT_TRUE(KeysWritten().empty());
  // Unedited, Esc closes at once.
  auto& again = OpenOnList();
  fx.dialogs.shown.clear();
  EXPECT_TRUE(again.UserDialogKey(ui::kKeyEscape, 0));
  EXPECT_FALSE(again.Loaded());
  EXPECT_TRUE(fx.dialogs.shown.empty());
}

TEST_F(PlaylistActionsTest, AFileNamedNewQueueIsSavedThroughSaveAs) {
  const std::string file = "C:\\LISTS\\New Queue.lpl";
  WritePlaylist(file, {{"A.SPC", 100}});
  Set(key::kCurrentQueue, file);
  auto& e = Open();
  EXPECT_EQ(e.lblQueueFileName.Caption(), "New Queue");
  fx.dialogs.AnswerSave(std::nullopt);
  e.mnuFileOp.Find("mnuSavePlaylist")->UserChoose();
  EXPECT_EQ(fx.dialogs.saveRequests.size(), 1u);
}

TEST_F(PlaylistActionsTest, SaveWritesInPlaceAndClearsTheEdit) {
  auto& e = OpenOnList();
  e.lstQueue.UserSelect(1);
  e.txtDuration.UserType("150");
  ASSERT_TRUE(e.QueueEdited());
  e.SavePlaylist();
  EXPECT_FALSE(e.QueueEdited());
  EXPECT_THAT(fx.files.Contents(kList), HasSubstr("Filename=B.SPC;Dur=150;"));
  EXPECT_EQ(e.lstQueue.ListIndex(), 0);  // read back afresh
  EXPECT_TRUE(KeysWritten().empty());
}

// A name without an extension gets ".lpl", which Load Playlist lists; one
// the user gave stays, and a dot in a folder is no extension.
TEST_F(PlaylistActionsTest, SaveAsAddsTheExtensionOnlyWhenNoneIsGiven) {
  const struct {
    const char* typed;
    const char* written;
    const char* label;
  } cases[] = {
      {"C:\\LISTS\\mytest", "C:\\LISTS\\mytest.lpl", "mytest"},
      {"C:\\LISTS\\mytest.lpl", "C:\\LISTS\\mytest.lpl", "mytest"},
      {"C:\\LISTS\\mytest.txt", "C:\\LISTS\\mytest.txt", "mytest"},
      {"C:\\MY.LISTS\\mytest", "C:\\MY.LISTS\\mytest.lpl", "mytest"},
  };
  fx.files.AddFolder("C:\\MY.LISTS");
  for (const auto& c : cases) {
    fx.files.Remove(c.written);
    auto& e = Open();
    AddTwo(e);
    fx.dialogs.AnswerSave(std::string(c.typed));
    e.SaveQueueAs();
    EXPECT_EQ(e.QueueFile(), c.written) << c.typed;
    EXPECT_THAT(fx.files.Contents(c.written), HasSubstr("Filename=B.SPC")) << c.typed;
    EXPECT_EQ(e.lblQueueFileName.Caption(), c.label) << c.typed;
    if (std::string(c.typed) != c.written) {
      EXPECT_FALSE(fx.files.Exists(c.typed)) << c.typed;
    }
    EXPECT_FALSE(e.QueueEdited()) << c.typed;
    e.Unload();
  }
}

TEST_F(PlaylistActionsTest, AQueueWithoutAFileAsksForAName) {
  auto& e = Open();  // the internal queue
  AddTwo(e);
  fx.dialogs.AnswerSave(std::string("C:\\LISTS\\kept.lpl"));
  e.SavePlaylist();
  EXPECT_THAT(fx.files.Contents("C:\\LISTS\\kept.lpl"), HasSubstr("Filename=A.SPC"));
  EXPECT_EQ(e.lblQueueFileName.Caption(), "kept");
  EXPECT_FALSE(e.QueueEdited());

  // The same for New's and Load's "save it?" answers.
  e.LoadInternalPlaylist();
  AddTwo(e);
  fx.dialogs.Answer(mb::kAnswerYes);
  fx.dialogs.AnswerSave(std::string("C:\\LISTS\\other.lpl"));
  e.NewPlaylist();
  EXPECT_THAT(fx.files.Contents("C:\\LISTS\\other.lpl"), HasSubstr("Filename=B.SPC"));
  EXPECT_EQ(e.lblQueueFileName.Caption(), "New Queue");

  // An unedited internal queue is closed by OK without a question.
  e.LoadInternalPlaylist();
  fx.dialogs.strict = true;
  e.Ok();
  EXPECT_EQ(fx.dialogs.saveRequests.size(), 2u);
  EXPECT_THAT(KeysWritten(), ElementsAre("DefDuration=240", "CurrentQueue="));
  EXPECT_FALSE(e.Loaded());
}

TEST_F(PlaylistActionsTest, AFailedWriteKeepsTheEdits) {
  auto& e = OpenOnList();
  e.lstQueue.UserSelect(0);
  e.cmdRemove.UserClick();
  fx.files.Find(kList)->locked = true;
  fx.dialogs.Answer(mb::kAnswerYes);     // save your work?
  fx.dialogs.Answer(mb::kAnswerOk);      // the store's failure box
  fx.dialogs.Answer(mb::kAnswerCancel);  // discard? Cancel: stay open
  e.Ok();
  EXPECT_TRUE(e.Loaded());
  EXPECT_TRUE(e.QueueEdited());
  EXPECT_THAT(e.lstQueue.Items(), ElementsAre("B.SPC", "C.SP1"));
  EXPECT_EQ(fx.dialogs.shown.back().text, kDiscard);
  EXPECT_TRUE(KeysWritten().empty());
}

TEST_F(PlaylistActionsTest, LoadPlaylistReadsTheChosenFile) {
  const std::string other = "C:\\LISTS\\Other.lpl";
  WritePlaylist(other, {{"D.ZST", 50}});
  auto& e = OpenOnList();
  Set(key::kRecentQueueFile, other);
  fx.dialogs.strict = true;
  fx.dialogs.AnswerOpen(other);
  e.mnuFileOp.Find("mnuLoadPlaylist")->UserChoose();
  ASSERT_EQ(fx.dialogs.openRequests.size(), 1u);
  EXPECT_EQ(fx.dialogs.openRequests[0].title, "Load Playlist");
  EXPECT_EQ(fx.dialogs.openRequests[0].fileName, other);
  EXPECT_EQ(fx.dialogs.openRequests[0].flags, ofn::kOverwritePrompt | ofn::kHideReadOnly);
  EXPECT_EQ(e.QueueFile(), other);
  EXPECT_EQ(e.lblQueueFileName.Caption(), "Other");
  EXPECT_THAT(e.lstQueue.Items(), ElementsAre("D.ZST"));
  EXPECT_EQ(e.txtDuration.Text(), "50");
  EXPECT_THAT(KeysWritten(), ElementsAre("RecentQueueFile=" + other));
  EXPECT_TRUE(e.PlayListChanged());

  // A typed name of no file reads the previous file again.
  e.lstQueue.UserSelect(0);
  e.cmdRemove.UserClick();
  fx.dialogs.Answer(mb::kAnswerNo);
  fx.dialogs.AnswerOpen(std::string("C:\\LISTS\\typo.lpl"));
  e.LoadPlaylist();
  EXPECT_EQ(fx.dialogs.shown.back().text, kWarning);
  EXPECT_EQ(e.QueueFile(), other);
  EXPECT_THAT(e.lstQueue.Items(), ElementsAre("D.ZST"));
  EXPECT_FALSE(e.QueueEdited());
  EXPECT_EQ(KeysWritten().back(), "RecentQueueFile=C:\\LISTS\\typo.lpl");
}

TEST_F(PlaylistActionsTest, LoadCancelledAfterSavingKeepsTheSave) {
  auto& e = OpenOnList();
  e.lstQueue.UserSelect(0);
  e.cmdRemove.UserClick();
  fx.dialogs.Answer(mb::kAnswerYes);
  fx.dialogs.AnswerOpen(std::nullopt);
  e.LoadPlaylist();
  EXPECT_THAT(fx.files.Contents(kList), ::testing::Not(HasSubstr("Filename=A.SPC")));
  EXPECT_THAT(e.lstQueue.Items(), ElementsAre("B.SPC", "C.SP1"));
  EXPECT_FALSE(e.PlayListChanged());
  EXPECT_TRUE(KeysWritten().empty());
}

TEST_F(PlaylistActionsTest, LoadInternalAsksNothing) {
  auto& e = OpenOnList();
  AddTwo(e);
  fx.dialogs.strict = true;
  e.mnuFileOp.Find("mnuLoadInternal")->UserChoose();
  EXPECT_EQ(e.lblQueueFileName.Caption(), "Internal Queue");
  EXPECT_EQ(e.QueueFile(), "");
  EXPECT_TRUE(e.Queue().empty());
  EXPECT_FALSE(e.QueueEdited());
}

TEST_F(PlaylistActionsTest, TheEntryPointReportsPlayListChanged) {
  WritePlaylist("C:\\LISTS\\Other.lpl", {{"D.ZST", 50}});
  int shown = 0;
  fx.toolkit.headlessModal = [&](ui::Form& f) {
    ++shown;
    auto& e = dynamic_cast<FrmPlaylistControl&>(f);
    EXPECT_TRUE(e.Loaded());
    if (shown == 2) {
      fx.dialogs.AnswerOpen(std::string("C:\\LISTS\\Other.lpl"));
      e.LoadPlaylist();
    }
    e.Cancel();
  };
  EXPECT_FALSE(ShowPlaylistEditor(fx.services, zipLists));
  EXPECT_TRUE(ShowPlaylistEditor(fx.services, zipLists));
  EXPECT_EQ(shown, 2);
  EXPECT_TRUE(fx.toolkit.LoadedForms().empty());
}

}  // namespace
}  // namespace lirko
