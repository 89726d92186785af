/*
 * Makes a uniquely named folder under the system's temporary directory and removes it when its
 * object is destroyed. Names are joined to the folder path, and reading, writing and existence
 * checks pass the result through NativeOf before touching the disk. Failures are recorded through
 * GoogleTest, so these calls belong inside a running test.
 */
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/text/Cp932.h"

namespace fs = std::filesystem;

namespace testing_support {
std::string NativeOf(const std::string& programPath) {
  auto native = platform::Cp932ToUtf8(programPath);
  EXPECT_TRUE(native.has_value()) << "path not convertible";
  // After a failed conversion the caller still gets a string, the unconverted path, and the test
  // goes on as failed.
  return native.value_or(programPath);
}

TempFolder::TempFolder() {
  std::string pattern = (fs::temp_directory_path() / "fwtestXXXXXX").string();
  char* made = ::mkdtemp(pattern.data());
  EXPECT_NE(made, nullptr);
  // mkdtemp has replaced the six X characters in place, so pattern now holds the real name.
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // With an error_code a failed removal does not throw out of the destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string TempFolder::File(const std::string& name) const { return path_ + "/" + name; }

void TempFolder::Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
  fs::path target = NativeOf(File(name));
  // A name such as "a/b.txt" needs folder a before the stream can open.
  fs::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << target;
}

void TempFolder::WriteText(const std::string& name, const std::string& text) const {
  Write(name, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> TempFolder::Read(const std::string& name) const {
  std::ifstream in(NativeOf(File(name)), std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool TempFolder::Has(const std::string& name) const { return fs::exists(NativeOf(File(name))); }

std::vector<std::string> TempFolder::AllFiles() const {
  std::vector<std::string> files;
  // Lexical, not canonical: a running program may remove a file between listing and naming it.
  for (const auto& entry : fs::recursive_directory_iterator(path_)) {
    if (entry.is_regular_file()) files.push_back(entry.path().lexically_relative(path_).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<uint8_t> PatternBytes(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  uint8_t* to = bytes.data();
  // The cast wraps at 256: seed 250 gives 250, 1, 8.
  for (size_t i = 0; i < size; ++i) to[i] = static_cast<uint8_t>(seed + i * 7);
  return bytes;
}

}  // namespace testing_support
