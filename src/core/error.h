#pragma once
// One error type for the whole program: a number the user can quote and a
// description, so every trapped failure reads like the rest of the reports.
#include <stdexcept>
#include <string>

namespace lirko {

inline constexpr int kErrSubscriptOutOfRange = 9;
inline constexpr int kErrFileNotFound = 53;
inline constexpr int kErrFileAlreadyOpen = 55;
inline constexpr int kErrPermissionDenied = 70;
inline constexpr int kErrPathNotFound = 76;
inline constexpr int kErrPathFileAccess = 75;
inline constexpr int kErrDeviceIo = 57;

class Error : public std::runtime_error {
 public:
  Error(int number, const std::string& description)
      : std::runtime_error(description), number_(number) {}
  int Number() const { return number_; }
  std::string Description() const { return what(); }

 private:
  int number_;
};

}  // namespace lirko
