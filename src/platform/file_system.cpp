#include "platform/file_system.h"

#include "core/error.h"

namespace lirko {
namespace {

[[noreturn]] void NotOffered(const char* what) {
  throw Error(kErrDeviceIo, std::string(what) + " is not offered by this file system");
}

}  // namespace

std::optional<PathInfo> FileSystem::Lookup(const std::string&) { NotOffered("Lookup"); }
std::vector<FolderEntry> FileSystem::ListFolder(const std::string&) { NotOffered("ListFolder"); }
void FileSystem::MakeFolder(const std::string&) { NotOffered("MakeFolder"); }
void FileSystem::RemoveFile(const std::string&) { NotOffered("RemoveFile"); }
void FileSystem::RemoveFolder(const std::string&) { NotOffered("RemoveFolder"); }
std::string FileSystem::CurrentFolder() { NotOffered("CurrentFolder"); }
void FileSystem::ChangeFolder(const std::string&) { NotOffered("ChangeFolder"); }
std::unique_ptr<ReadableFile> FileSystem::OpenForReading(const std::string&) { NotOffered("OpenForReading"); }
std::unique_ptr<WritableFile> FileSystem::CreateForWriting(const std::string&) { NotOffered("CreateForWriting"); }

}  // namespace lirko
