// Microbenchmarks of the local-origin handler: one answer for each file of the asset store,
// requested by its own address, as the web view asks for it.
#include <benchmark/benchmark.h>

#include <string>

#include "assets/local_origin.hpp"

namespace {

using namespace corvanta::assets;

constexpr std::string_view kLocalOrigin = "skiff://localhost";
constexpr std::string_view kErpOrigin = "https://erp.corvanta.com";

void serve_stored_file(benchmark::State& state, std::string_view key) {
  const AssetStore& store = embedded_store();
  const std::string url = std::string(kLocalOrigin) + std::string(key);
  std::size_t served = 0;
  for (auto _ : state) {
    skiff::HttpResponse response = serve_local_origin(store, url, kLocalOrigin, kErpOrigin);
    served = response.body.size();
    benchmark::DoNotOptimize(response);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(served));
}

// One benchmark per stored file, named after its key.
[[maybe_unused]] const bool kRegistered = [] {
  for (const StoredAsset& file : embedded_store().files()) {
    const std::string name = "BM_ServeLocalOrigin" + std::string(file.key);
    benchmark::RegisterBenchmark(name.c_str(), serve_stored_file, file.key);
  }
  return true;
}();

}  // namespace
