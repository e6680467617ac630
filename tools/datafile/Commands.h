#pragma once

#include <span>

// One subcommand of vmq-datafile: `vmq-datafile <name> <arguments>`.
struct DataFileCommand {
  const char* name;
  const char* usage;    // the arguments, as shown in the help
  const char* summary;  // one line
  // argv[0] is the command's name; returns the exit code (2 for bad usage).
  int (*run)(int argc, char** argv);
};

// Each group of commands keeps its table in a file of its own; main() lists
// the groups in order. A new group adds its getter here and in main.cpp.
std::span<const DataFileCommand> ReaderCommands();  // ReaderCommands.cpp: scrambling, referred data files
std::span<const DataFileCommand> BackupCommands();  // BackupCommands.cpp: backup files
