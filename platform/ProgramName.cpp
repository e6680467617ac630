/*
 * Takes the program's name from the /proc/self/exe link, falling back to a fixed name.
 */
#include "platform/ProgramName.h"

#include <filesystem>
#include <system_error>

std::string ProgramName() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string("vmq-data-writer") : exe.stem().string();
}
