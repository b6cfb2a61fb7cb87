// Benchmarks of the core under test: the whole derive on realistic items
// through the C ABI, as the compiler pays for it (the input as the bridge
// encodes it), and its parts: the decoder of the input alone, the derive
// without the copy of its output into the buffer the ABI hands back, and
// that copy alone; the derive's scaling on inputs that grow; and the test
// library's lexer and printer.
//
//   quenix_core_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "quenix/error.h"
#include "quenix/lib.h"
#include "quenix/wire.h"
#include "testing/codec.h"
#include "testing/lex.h"
#include "testing/print.h"
#include "testing/support.h"

namespace {

using namespace quenix;

// rustc runs the derive under its own allocator (jemalloc, which it puts in
// place of malloc), which keeps freed pages for the next call. glibc's
// malloc instead gives large blocks back to the kernel when a call frees its
// arena, so that the next call of a large derive spends much of its time in
// page faults: the scaling fits would measure the kernel. The benchmarks
// keep freed memory as rustc's allocator does.
#if defined(__GLIBC__)
const bool kRetainsFreedMemory = [] {
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  return true;
}();
#endif

constexpr const char* kSmallStruct = R"(
/// Reading a file failed.
#[error("failed to read {path}: {source}")]
pub struct ReadError {
    path: String,
    #[source]
    source: std::io::Error,
}
)";

// An application's error enum with 30 variants: units, tuple and named
// fields, #[from] conversions (one with a backtrace), sources, transparent
// forwarding and generic payloads whose bounds are inferred.
std::string application_enum() {
  std::string source = R"(
#[derive(Debug)]
pub enum AppError<T: std::fmt::Debug, E> where E: Send + 'static {
)";
  for (int i = 0; i < 5; ++i) {
    std::string n = std::to_string(i);
    source += "    #[error(\"the service is unavailable\")]\n    Unavailable" + n + ",\n";
    source +=
        "    #[error(\"io failure on {0}\")]\n    Io" + n + "(String, #[source] std::io::Error),\n";
    source += "    #[error(\"could not parse {input:?} at {line}:{column}\")]\n    Parse" + n +
              " { input: T, line: usize, column: usize, #[source] cause: E },\n";
    source += "    #[error(transparent)]\n    Db" + n + "(#[from] db::Error" + n + "),\n";
    source += "    #[error(\"request failed: {source}\")]\n    Http" + n +
              " { #[from] source: http::Error" + n + ", backtrace: std::backtrace::Backtrace },\n";
    source += "    #[error(\"{0}: limit {limit} exceeded by {1:?}\", limit = LIMIT)]\n    Quota" +
              n + "(&'static str, Option<T>),\n";
  }
  return source + "}\n";
}

// Deeply nested generic types in fields and bounds, and a where clause.
constexpr const char* kDeepGeneric = R"(
#[error("lookup of {key:?} failed after {tries} tries: {cache:?}")]
pub struct LookupError<'a, K, V, S = std::collections::hash_map::RandomState, const N: usize = 4>
where
    K: std::hash::Hash + Eq + std::fmt::Debug + 'a,
    V: Clone + for<'b> Fn(&'b K) -> Option<Vec<V>>,
    S: std::hash::BuildHasher,
{
    key: &'a K,
    tries: u32,
    cache: std::collections::HashMap<K, Vec<Option<Box<std::sync::Arc<std::sync::Mutex<
        std::collections::BTreeMap<String, [Option<Result<Vec<Box<V>>, (K, [u8; N])>>; N]>>>>>>, S>,
    #[source]
    source: Box<dyn std::error::Error + Send + Sync + 'static>,
    resolver: std::marker::PhantomData<fn(&'a K) -> Result<std::borrow::Cow<'a, [V]>, ()>>,
}
)";

// The item's tokens, once its derive is known to succeed: a benchmark of the
// error path by mistake would measure the wrong thing.
TokenStream tokens_of(const std::string& source) {
  TokenStream tokens = test::tokens_or_die(source);
  std::string output = to_text(test::derive(tokens));
  if (output.find("compile_error") != std::string::npos) {
    std::fprintf(stderr, "benchmark input is rejected:\n%s\n", output.c_str());
    std::abort();
  }
  return tokens;
}

// Decoding the input, the derive, encoding the output: one macro call's
// share of the core, without the Rust side.
void BM_DeriveThroughAbi(benchmark::State& state, const std::string& source) {
  const std::vector<std::uint8_t> bytes = test::encode_input(tokens_of(source)).bytes;
  for (auto _ : state) {
    QuenixBuffer output{};
    quenix_v2_derive_error(bytes.data(), bytes.size(), 0, &output);
    benchmark::DoNotOptimize(output.data);
    quenix_v2_free(output);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// The input's bytes decoded into the core's token buffer.
void BM_DecodeInput(benchmark::State& state, const std::string& source) {
  const std::vector<std::uint8_t> bytes = test::encode_input(tokens_of(source)).bytes;
  for (auto _ : state) {
    Call call;
    TokenBuffer tokens;
    if (!wire::decode_input(call, bytes.data(), bytes.size(), &tokens)) std::abort();
    benchmark::DoNotOptimize(tokens.tokens);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// Decoding and the derive, its output written as it is made; without the
// copy of that output into the malloc'd buffer the C ABI hands back.
void BM_Derive(benchmark::State& state, const std::string& source) {
  const std::vector<std::uint8_t> bytes = test::encode_input(tokens_of(source)).bytes;
  for (auto _ : state) {
    Call call;
    wire::Output made(call.arena);
    wire::Tokens out(made);
    TokenBuffer tokens;
    if (!wire::decode_input(call, bytes.data(), bytes.size(), &tokens)) std::abort();
    out.reserve(4 * bytes.size() + 4096);
    derive_error(call, tokens, out);
    benchmark::DoNotOptimize(out.bytes().data());
  }
}

// That copy alone: the output buffer of one derive, its header and table of
// identifiers before the trees.
void BM_FinishOutput(benchmark::State& state, const std::string& source) {
  const std::vector<std::uint8_t> bytes = test::encode_input(tokens_of(source)).bytes;
  Call call;
  wire::Output made(call.arena);
  wire::Tokens out(made);
  TokenBuffer tokens;
  if (!wire::decode_input(call, bytes.data(), bytes.size(), &tokens)) std::abort();
  derive_error(call, tokens, out);
  for (auto _ : state) {
    wire::MallocBytes answer = wire::finish(out);
    benchmark::DoNotOptimize(answer.data);
    std::free(answer.data);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.bytes().size()));
}

void BM_Lex(benchmark::State& state, const std::string& source) {
  for (auto _ : state) benchmark::DoNotOptimize(lex(source));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}

// The printer on the derive's output: the largest streams the core prints.
void BM_PrintOutput(benchmark::State& state, const std::string& source) {
  const TokenStream output = test::derive(tokens_of(source));
  for (auto _ : state) benchmark::DoNotOptimize(to_text(output));
}

// A struct of `n` fields that its message names one by one, and an enum of
// `n` variants whose messages name their fields: the derive's time must grow
// linearly with them (the Complexity fit says so).
std::string wide_struct(int n) {
  std::string message, fields;
  for (int i = 0; i < n; ++i) {
    message += "{f" + std::to_string(i) + "} ";
    fields += "    f" + std::to_string(i) + ": u32,\n";
  }
  return "#[error(\"" + message + "\")]\npub struct Wide {\n" + fields + "}\n";
}

std::string wide_enum(int n) {
  std::string variants;
  for (int i = 0; i < n; ++i) {
    std::string v = std::to_string(i);
    variants += "    #[error(\"v" + v + " {code} {code:?}\")]\n    V" + v +
                " { code: u8, #[source] cause: std::io::Error },\n";
  }
  return "pub enum Wide {\n" + variants + "}\n";
}

// Inputs that a core once took more than linear time on. A `.N` shorthand
// whose integer has `n` digits, read digit by digit.
std::string long_index(int n) {
  return "#[error(\"{0}\", ." + std::string(static_cast<std::size_t>(n - 1), '0') +
         "1)]\npub struct Long(u8, u8);\n";
}

// A message that names `n` fields whose names share long beginnings and
// ends and have one length (`field_aaaa…_00001_zzzz…`), which a hash of the
// length and the ends alone sends to one slot. From 1024 fields on: below
// that, the call's memory comes back from the allocator already faulted in,
// above it glibc gives it back to the kernel after every call, and the step
// between the two is no part of the derive's own growth.
std::string shared_ends(int n) {
  const std::string begin = "field_" + std::string(16, 'a') + "_";
  const std::string end = "_" + std::string(16, 'z');
  std::string message, fields;
  for (int i = 0; i < n; ++i) {
    std::string number = std::to_string(i);
    std::string name = begin + std::string(5 - number.size(), '0') + number + end;
    message += "{" + name + "} ";
    fields += "    " + name + ": u32,\n";
  }
  return "#[error(\"" + message + "\")]\npub struct Shared {\n" + fields + "}\n";
}

// Types of `n` nested binders, `for<T: A<for<U: …> fn()>> fn()`: two levels
// of nesting each, so at most 127 within the limit. Sixteen fields of the
// type make the part of the derive that does not grow with `n` small beside
// the part that does.
std::string nested_binders(int n) {
  std::string ty = "fn()";
  for (int i = 0; i < n; ++i) ty = "for<T" + std::to_string(i) + ": A<" + ty + ">> fn()";
  std::string fields;
  for (int i = 0; i < 16; ++i) fields += "    " + ty + ",\n";
  return "#[error(\"x\")]\npub struct Binders(\n" + fields + ");\n";
}

void BM_DeriveScaling(benchmark::State& state, std::string (*source)(int)) {
  const std::vector<std::uint8_t> bytes =
      test::encode_input(tokens_of(source(static_cast<int>(state.range(0))))).bytes;
  for (auto _ : state) {
    QuenixBuffer output{};
    quenix_v2_derive_error(bytes.data(), bytes.size(), 0, &output);
    benchmark::DoNotOptimize(output.data);
    quenix_v2_free(output);
  }
  state.SetComplexityN(state.range(0));
}

const std::string kEnum = application_enum();

BENCHMARK_CAPTURE(BM_DeriveThroughAbi, small_struct, std::string(kSmallStruct));
BENCHMARK_CAPTURE(BM_DeriveThroughAbi, enum_30_variants, kEnum);
BENCHMARK_CAPTURE(BM_DeriveThroughAbi, deep_generic, std::string(kDeepGeneric));
BENCHMARK_CAPTURE(BM_Derive, small_struct, std::string(kSmallStruct));
BENCHMARK_CAPTURE(BM_Derive, enum_30_variants, kEnum);
BENCHMARK_CAPTURE(BM_Derive, deep_generic, std::string(kDeepGeneric));
BENCHMARK_CAPTURE(BM_DecodeInput, enum_30_variants, kEnum);
BENCHMARK_CAPTURE(BM_FinishOutput, enum_30_variants, kEnum);
BENCHMARK_CAPTURE(BM_DeriveScaling, struct_fields, wide_struct)
    ->RangeMultiplier(2)
    ->Range(125, 8000)
    ->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(BM_DeriveScaling, enum_variants, wide_enum)
    ->RangeMultiplier(2)
    ->Range(125, 8000)
    ->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(BM_DeriveScaling, index_digits, long_index)
    ->RangeMultiplier(2)
    ->Range(4096, 262144)
    ->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(BM_DeriveScaling, fields_sharing_ends, shared_ends)
    ->RangeMultiplier(2)
    ->Range(1024, 16384)
    ->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(BM_DeriveScaling, nested_binders, nested_binders)
    ->RangeMultiplier(2)
    ->Range(8, 120)
    ->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(BM_Lex, enum_30_variants, kEnum);
BENCHMARK_CAPTURE(BM_PrintOutput, enum_30_variants, kEnum);

}  // namespace
