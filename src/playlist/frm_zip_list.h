#pragma once
// The archive picker's window: the controls of frmZipList over the
// decisions of ZipListForm, and the view UnzipSongToTemp shows it through.
#include "controls/cool_button.h"
#include "playlist/zip_list.h"
#include "ui/controls.h"
#include "ui/form.h"

namespace lirko {

class FrmZipList : public ui::Form {
 public:
  FrmZipList(Services& services, ZipListForm& logic);
  ~FrmZipList() override;

  ui::Image imgHeader{*this, "imgHeader"};
  ui::Image Image1{*this, "Image1"};
  ui::Shape shpBG0{*this, "shpBG0", ui::Shape::Figure::Oval};
  ui::Shape shpBG1{*this, "shpBG1", ui::Shape::Figure::Rectangle};
  ui::PictureBox pctListContainer{*this, "pctListContainer"};
  ui::ListBox lstFiles{pctListContainer, "lstFiles", /*sorted*/ true};
  CoolButton slcbOK{*this, "slcbOK"};
  CoolButton slcbCancel{*this, "slcbCancel"};

 protected:
  void Form_Load() override;
  void Form_Unload() override;
  void Form_DpiChanged() override { FitToScale(); }
  // Our drawings and the lists tucked into frames, in the pixels of the
  // window's scale.
  void FitToScale();

 private:
  void lstFiles_Click();
  // The decisions say when the window is done; it unloads then.
  void UnloadWhenClosed();

  ZipListForm& logic_;
};

// Our own art for the header and the decoration, sized in pixels.
ui::PictureRef ZipListHeaderPicture(std::int32_t width, std::int32_t height, ui::TwipsScale scale = {});
ui::PictureRef ZipListDecorationPicture(std::int32_t width, std::int32_t height);

// Shows FrmZipList modally through the toolkit, a fresh window each time.
class ZipListWindow : public ZipListView {
 public:
  explicit ZipListWindow(Services& services) : services_(services) {}
  void ShowModal(ZipListForm& form) override;

 private:
  Services& services_;
};

}  // namespace lirko
