#pragma once

#include <string>
#include <vector>

// The folder search with wildcards. A pattern is a folder followed by a name
// pattern ("/data/VMQ9_QAV/*_para(*.*"). Names match as on the original desktop
// platform: "*" stands for any run of characters, "?" for one character,
// letters compare without regard to case, and a pattern that ends in ".*" also
// takes names without any dot (so "*.*" takes every name). "." and ".." are
// never found.
class FileFind {
 public:
  struct Entry {
    std::string name;  // without its folder
    std::string path;  // folder + name
    bool isDirectory = false;
  };

  // Every entry of the folder whose name matches, in name order. An empty
  // list when the folder does not exist or cannot be read.
  static std::vector<Entry> Find(const std::string& pattern);

  // The path as it is on disk: `path` itself when it exists; else the folder
  // followed by the first file name (in name order) that equals the path's
  // name without regard to case, as the search finds it; else `path` unchanged.
  static std::string NameOnDisk(const std::string& path);

  // Whether a name matches a name pattern under the rules above.
  static bool NameMatches(const std::string& name, const std::string& pattern);
};
