// The production headers stay cheap to parse: every unity file of the build
// script parses them again, so they include only the few standard headers
// the core's README allows (text is quenix::TextView, not std::string_view).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace quenix {
namespace {

namespace fs = std::filesystem;

TEST(Headers, IncludeOnlyTheCheapStandardHeaders) {
  const std::set<std::string> allowed = {"cstddef", "cstdint", "cstring", "new",
                                         "initializer_list"};
  const fs::path core = fs::path(QUENIX_TEST_DATA) / ".." / "..";
  std::size_t headers = 0;
  for (const char* dir : {"include", "src"}) {
    for (const auto& entry : fs::recursive_directory_iterator(core / dir)) {
      if (entry.path().extension() != ".h") continue;
      ++headers;
      std::ifstream in(entry.path());
      std::string line;
      while (std::getline(in, line)) {
        if (line.rfind("#include <", 0) != 0) continue;
        std::string name = line.substr(10, line.find('>') - 10);
        EXPECT_TRUE(allowed.count(name) != 0)
            << entry.path().lexically_relative(core).string() << " includes <" << name << ">";
      }
    }
  }
  EXPECT_GT(headers, 0u) << "no headers under " << core.string();
}

}  // namespace
}  // namespace quenix
