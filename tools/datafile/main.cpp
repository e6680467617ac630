// vmq-datafile: makes and inspects the program's scrambled data files.
#include <cstdio>
#include <cstring>

#include "tools/datafile/Commands.h"

namespace {

using CommandGroup = std::span<const DataFileCommand> (*)();

// Searched in this order; the first command whose name matches is the one that runs.
constexpr CommandGroup kGroups[] = {
    ReaderCommands,
    BackupCommands,
};

void PrintUsage() {
  std::fprintf(stderr, "usage: vmq-datafile <command> <arguments>\n\ncommands:\n");
  for (CommandGroup group : kGroups)
    for (const DataFileCommand& c : group())
      std::fprintf(stderr, "  %s %s\n      %s\n", c.name, c.usage, c.summary);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "help") == 0 || std::strcmp(argv[1], "--help") == 0) {
    PrintUsage();
    // No command at all exits with 2, a help request with 0.
    return argc < 2 ? 2 : 0;
  }
  for (CommandGroup group : kGroups)
    for (const DataFileCommand& c : group())
      if (std::strcmp(argv[1], c.name) == 0) {
        // Shifted so the command sees its own name as argv[0].
        const int rc = c.run(argc - 1, argv + 1);
        // Exit code 2 marks a usage error, so the command's own usage line follows.
        if (rc == 2) std::fprintf(stderr, "usage: vmq-datafile %s %s\n", c.name, c.usage);
        return rc;
      }
  // An unknown name gets the full command list and exit code 2.
  std::fprintf(stderr, "vmq-datafile: unknown command '%s'\n", argv[1]);
  PrintUsage();
  return 2;
}
