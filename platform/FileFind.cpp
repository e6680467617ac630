/*
 * Searches a folder with wildcards. Find splits the pattern at its last '/', lists that folder,
 * keeps the names NameMatches accepts and sorts them. NameOnDisk uses Find to locate a file whose
 * name on disk differs only in case.
 */
#include "platform/FileFind.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

// The cast to unsigned char keeps tolower defined for bytes above 127.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// "*" and "?" matching without regard to case, with backtracking over the last "*".
bool Matches(const std::string& name, const std::string& pattern) {
  size_t n = 0, p = 0, starP = std::string::npos, starN = 0;
  while (n < name.size()) {
    // Remembers where the star is in both strings, then first tries matching it with an empty run.
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::string::npos) {
      // On a mismatch, the last star takes one more name character and matching retries. For "a*c"
      // against "abc", 'c' fails against 'b', the star covers "b", and 'c' then matches.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool FileFind::NameMatches(const std::string& name, const std::string& pattern) {
  if (Matches(name, pattern)) return true;
  // A closing ".*" also stands for "no extension at all".
  const bool dotStar = pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0;
  // "README" against "*.*" fails the first match. It has no dot, so it is tried against "*" and
  // matches.
  return dotStar && name.find('.') == std::string::npos && Matches(name, pattern.substr(0, pattern.size() - 2));
}

std::vector<FileFind::Entry> FileFind::Find(const std::string& pattern) {
  const size_t slash = pattern.rfind('/');
  // The folder keeps its trailing slash, so folder + name is the entry's path. Without a slash,
  // the current folder is searched.
  const std::string folder = slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);
  const std::string namePattern = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  std::vector<Entry> found;
  std::error_code error;
  std::filesystem::directory_iterator it(folder.empty() ? "." : folder, error), end;
  // A read error ends the loop instead of throwing, and the entries found so far are kept.
  for (; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (!NameMatches(name, namePattern)) continue;
    // A failed type check counts as "not a folder" and does not end the search.
    std::error_code typeError;
    found.push_back({name, folder + name, it->is_directory(typeError)});
  }
  // Names sort by byte value, so "B" comes before "a".
  std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return found;
}

std::string FileFind::NameOnDisk(const std::string& path) {
  std::error_code error;
  if (std::filesystem::exists(path, error)) return path;
  // A name without wildcards matches exactly the names equal to it without regard to case.
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // A name that contains wildcards would match other files, so it is returned unchanged.
  if (name.empty() || name.find_first_of("*?") != std::string::npos) return path;
  for (const Entry& entry : Find(path))
    if (!entry.isDirectory) return entry.path;
  return path;
}
