// vmq-bench-reader: times the referred data reader on files of full size.
//   1. a column of a file of 799 data lines and 200 models (mode 0 and mode 1);
//   2. the header search in a file whose header is 30,000 characters long.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/CBparamRw.h"
#include "data/CCode.h"

namespace {

// The bracketed bytes open the header line of both generated files, ahead of the model names.
const std::string kTag = "[\x8C\x5E\x8E\xAE]";

// Scrambles the whole text as a single sequence; the file is closed even when encoding fails, and
// the result is true only if opening, encoding and closing all succeed.
bool WriteScrambled(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  CCode code;
  const bool ok = code.EncodeWrite(f, text.c_str(), static_cast<int>(text.size()));
  return std::fclose(f) == 0 && ok;
}

// Builds a header of model names VMQ-M0 to VMQ-M(models-1), then `lines` data lines whose kind
// cycles with k % 4. For example, k = 4 gives "[N]n4:2=" with the value (4*31 + m) % 65536, so
// model 1 gets 125, and k = 1 gives "[A]a1:4=U0-[STROKE],U1-[STROKE],...".
std::string DataFileText(int models, int lines) {
  std::string text = kTag;
  for (int m = 0; m < models; ++m) text += (m ? ",VMQ-M" : "VMQ-M") + std::to_string(m);
  text += "\r\n";
  static const char* const kKinds[] = {"[N]n%d:2=", "[A]a%d:4=", "[C]c%d:2=", "[C]e%d:4="};
  for (int k = 1; k <= lines; ++k) {
    char head[32];
    std::snprintf(head, sizeof head, kKinds[k % 4], k);
    text += head;
    for (int m = 0; m < models; ++m) {
      if (m) text += ',';
      switch (k % 4) {
        case 0: text += std::to_string((k * 31 + m) % 65536); break;
        case 1: text += "U" + std::to_string(m) + "-[STROKE]"; break;
        case 2: text += "([STROKE]<" + std::to_string(m) + ":10?20)"; break;
        default: text += "(2*[STROKE]+" + std::to_string(m) + ")"; break;
      }
    }
    text += "\r\n";
  }
  return text;
}

// Best of a few runs, in milliseconds.
double Time(const std::function<void()>& run) {
  // Runs the callable 15 times and keeps the fastest; starting at 1e9 ms means the first run
  // always replaces it.
  double best = 1e9;
  for (int i = 0; i < 15; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    run();
    const std::chrono::duration<double, std::milli> d = std::chrono::steady_clock::now() - t0;
    best = std::min(best, d.count());
  }
  return best;
}

}  // namespace

int main() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vmq-bench-reader-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, which is why the path is taken from `pattern`
  // afterwards; on failure the program exits before writing anything.
  if (!mkdtemp(pattern.data())) return 1;
  const std::filesystem::path dir = pattern;
  const std::string data = (dir / "bench.vmp").string();
  const std::string header = (dir / "header.vmp").string();

  std::string big = kTag;
  // Model names are appended until the header reaches 30,000 characters, so ",LAST" lands as the
  // final column and the search must scan the whole header.
  for (int m = 0; big.size() < 30000; ++m) big += (m ? ",LONGMODEL-" : "LONGMODEL-") + std::to_string(m);
  big += ",LAST\r\n[N]a:2=1\r\n";

  int rc = 0;
  if (!WriteScrambled(data, DataFileText(200, 799)) || !WriteScrambled(header, big)) {
    std::fprintf(stderr, "cannot write the bench files in %s\n", dir.c_str());
    rc = 1;
  } else {
    CBparamRw reader;
    reader.SetModel("VMQ-M199", 150);
    // The column is looked up once, outside the timing, so the mode 0 and mode 1 figures cover
    // only ReadFile; VMQ-M199 is the last of the 200 columns.
    const int column = CBparamRw::FindModelColumn(data, "VMQ-M199");
    int r0 = 0, r1 = 0, found = 0;
    const double mode0 = Time([&] { r0 = reader.ReadFile(data, column, 0, 0); });
    const double mode1 = Time([&] { r1 = reader.ReadFile(data, column, 0, 1); });
    const double search = Time([&] { found = CBparamRw::FindModelColumn(header, "LAST"); });
    std::printf("column read, 799 lines x 200 models (column %d): mode 0 %.3f ms (result %d), mode 1 %.3f ms (result %d)\n",
                column, mode0, r0, mode1, r1);
    std::printf("header search, %zu-character header: %.3f ms (column %d)\n", big.find('\r'), search, found);
  }
  // Runs on both the success and the failure path, so the temporary folder never outlives the
  // program.
  std::filesystem::remove_all(dir);
  return rc;
}
