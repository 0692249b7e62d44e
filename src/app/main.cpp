// Wires the real Windows adapters to the program's entry decisions.
#include <windows.h>

#include <string>

#include "core/services.h"
#include "core/startup.h"
#include "platform/win32/win32_dialogs.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_instances.h"
#include "platform/win32/win32_profile.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  lirko::win32::Win32FileSystem files;
  lirko::win32::Win32ProfileFiles profiles;
  lirko::win32::Win32Dialogs dialogs;
  lirko::win32::Win32Instances instances;

  lirko::Services services;
  services.files = &files;
  services.profiles = &profiles;
  services.dialogs = &dialogs;
  services.instances = &instances;

  lirko::StartRoads roads;
  // The whole text after the program's name is one path, taken as it stands.
  lirko::Main(services, commandLine == nullptr ? std::string() : std::string(commandLine), roads);
  return 0;
}
