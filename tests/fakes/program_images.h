#pragma once
// The first bytes of the player programs a test puts in place.
#include <string>

namespace lirko::testing {

// A Windows program: an MZ header pointing at "PE". A player file without
// it counts as a DOS program, which opens only 8.3 names.
inline std::string WindowsProgramImage() {
  std::string image(0x48, '\0');
  image[0] = 'M', image[1] = 'Z', image[0x3C] = 0x40, image[0x40] = 'P', image[0x41] = 'E';
  return image;
}

}  // namespace lirko::testing
