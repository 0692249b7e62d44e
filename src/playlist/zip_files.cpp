#include "playlist/zip_files.h"

#include <algorithm>
#include <span>

#include "core/helpers.h"
#include "platform/dialogs.h"

namespace lirko {
namespace {

std::span<const std::string> Used(const std::array<std::string, kZipListSize>& list, std::int32_t count) {
  const auto n = static_cast<std::size_t>(std::clamp<std::int32_t>(count, 0, kZipListSize));
  return std::span<const std::string>(list.data(), n);
}

// Line breaks and other control characters in a member's name would end up in
// the playlist's lines and in the lists' text.
bool HoldsControl(std::string_view name) {
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// "a\r\nb" -> "a\\r\\nb": a refused name shown on one line.
std::string Shown(std::string_view name) {
  std::string out;
  for (const char c : name) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      out += '?';
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

int UnzipFilesCallbacks::Print(std::string_view) { return 0; }

int UnzipFilesCallbacks::Replace(std::string_view path) {
  try {
    const std::string name = TrimAtNull(path.substr(0, std::min(path.size(), kZipNameLimit)));
    const int answer = services_.dialogs->MessageBox("Overwrite " + name + "?", mb::kYesNoCancel,
                                                     "Unzip - File already exists");
    if (answer == mb::kAnswerYes) return kReplaceYes;
    if (answer == mb::kAnswerNo) return kReplaceNo;
  } catch (...) {
  }
  return kReplaceNone;
}

int UnzipFilesCallbacks::Password(std::string_view) { return kPasswordNone; }

void UnzipFilesCallbacks::Entry(const ZipEntryReport& entry) {
  try {
    if (!entry.nameFits) {
      ++unshowable_;
      return;
    }
    std::string name = TrimAtNull(std::string_view(entry.name).substr(0, kZipNameLimit));
    if (HoldsControl(name)) {
      refused_.push_back(std::move(name));
      return;
    }
    if (lists_.ZipEntryNames.size() == 1 && lists_.ZipEntryNames[0].empty()) {
      lists_.ZipEntryNames[0] = std::move(name);
    } else {
      lists_.ZipEntryNames.push_back(std::move(name));
    }
  } catch (...) {
  }
}

int UnzipFiles(Services& services, ZipLists& lists, const std::string& archive, const std::string& folder,
               bool promptToOverwrite, bool overwrite, bool listOnly, bool keepFolders,
               std::int32_t includeCount, std::int32_t excludeCount) {
  lists.ZipEntryNames.assign(1, std::string());
  UnzipRequest request;
  request.archive = archive;
  request.folder = folder;
  request.promptToOverwrite = promptToOverwrite;
  request.overwrite = overwrite;
  request.listOnly = listOnly;
  request.keepFolders = keepFolders;
  request.include = Used(lists.IncludeList, includeCount);
  request.exclude = Used(lists.ExcludeList, excludeCount);
  request.codes = services.codes;
  UnzipFilesCallbacks callbacks(services, lists);
  const int code = Unzip(*services.files, request, callbacks);
  if (!callbacks.Refused().empty()) {
    const std::size_t count = callbacks.Refused().size();
    services.dialogs->MessageBox(
        std::to_string(count) + (count == 1 ? " name" : " names") + " in " + archive +
            " held a line break or another control character and cannot be used, such as \"" +
            Shown(callbacks.Refused().front()) + "\". The other files are listed.",
        mb::kOk | mb::kIconWarning, "Names refused");
  }
  if (const std::size_t count = callbacks.Unshowable(); count != 0) {
    services.dialogs->MessageBox(std::to_string(count) + (count == 1 ? " name" : " names") + " in " +
                                     archive + " cannot be written in this system's code page, so " +
                                     (count == 1 ? "that file" : "those files") +
                                     " cannot be played here. The other files are listed.",
                                 mb::kOk | mb::kIconWarning, "Names refused");
  }
  if (code != 0) {
    services.dialogs->MessageBox(
        "Warning! Check that the zip file, and it's contents still exists! Unzip Error: " +
            std::to_string(code),
        mb::kOk, "");
  }
  return code;
}

}  // namespace lirko
