// libFuzzer target: any bytes as an archive, listed and then unpacked with
// and without folders into an in-memory file system.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fakes/fake_file_system.h"
#include "playlist/unzip.h"

namespace {

class QuietCallbacks : public lirko::UnzipCallbacks {
 public:
  int Print(std::string_view) override { return 0; }
  int Replace(std::string_view) override { return lirko::kReplaceYes; }
  int Password(std::string_view) override { return lirko::kPasswordNone; }
  void Entry(const lirko::ZipEntryReport&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lirko::testing::FakeFileSystem files;
  files.AddFile("C:\\A.ZIP", std::string(reinterpret_cast<const char*>(data), size));
  files.AddFolder("C:\\OUT");
  QuietCallbacks callbacks;
  for (int mode = 0; mode < 3; ++mode) {
    lirko::UnzipRequest request;
    request.archive = "C:\\A.ZIP";
    request.folder = "C:\\OUT";
    request.listOnly = mode == 0;
    request.keepFolders = mode == 1;
    request.promptToOverwrite = true;
    lirko::Unzip(files, request, callbacks);
  }
  // Nothing may land outside the extraction folder.
  for (const auto& path : files.PathsBelow("C:\\")) {
    if (path != "C:\\" && path != "C:\\A.ZIP" && path != "C:\\OUT" && path.rfind("C:\\OUT\\", 0) != 0)
      __builtin_trap();
  }
  return 0;
}
