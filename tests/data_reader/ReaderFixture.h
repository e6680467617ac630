#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/CCode.h"

// A temporary folder of its own per test, removed afterwards, and scrambled
// files written into it from readable text.
class ReaderFixture : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "vmq-reader-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(m_dir); }

  std::string Path(const std::string& name) const { return (m_dir / name).string(); }

  // Writes each text as a scrambled sequence of its own, one after the other.
  std::string Scrambled(const std::string& name, std::initializer_list<std::string> texts) {
    const std::string path = Path(name);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    CCode code;
    for (const std::string& t : texts) EXPECT_TRUE(code.EncodeWrite(f, t.c_str(), static_cast<int>(t.size())));
    std::fclose(f);
    return path;
  }
  std::string Scrambled(const std::string& name, const std::string& text) { return Scrambled(name, {text}); }

  std::filesystem::path m_dir;
};
