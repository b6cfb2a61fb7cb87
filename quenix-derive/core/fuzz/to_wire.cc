// Seeds for derive_wire: each Rust source file given, as the bridge would
// encode it (`<name>.in`), and the core's answer to it (`<name>.out`, which
// as an input the core must refuse), written into <out directory>.
//
//   quenix_fuzz_to_wire <out directory> <file>…
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "checks.h"
#include "testing/codec.h"

namespace {

void write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <out directory> <file>...\n", argv[0]);
    return 2;
  }
  std::filesystem::path out = argv[1];
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto input = quenix::fuzz::compiler_input(text);
    if (!input) continue;
    std::string name = std::filesystem::path(argv[i]).filename().string();
    std::vector<std::uint8_t> bytes = quenix::test::encode_input(*input).bytes;
    write(out / (name + ".in"), bytes);
    write(out / (name + ".out"), quenix::fuzz::answer(bytes.data(), bytes.size()));
  }
  return 0;
}
