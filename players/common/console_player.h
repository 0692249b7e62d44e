#pragma once
// The two DOS players' stand-in: a console program that plays until a key is
// pressed in its console (or, for SpcPlay, bytes arrive on a piped stdin).
#include <initializer_list>
#include <string_view>

namespace lirko::standin {

struct ConsoleProfile {
  const char* name;        // exe and log base name
  const char* shownName;   // in the console text
  const char* configFile;  // read from the working folder
  std::initializer_list<const char*> configKeys;
  bool stopsOnPipedInput;  // false: reads the keyboard through CONIN$ only
};

int RunConsolePlayer(const ConsoleProfile& profile);

}  // namespace lirko::standin
