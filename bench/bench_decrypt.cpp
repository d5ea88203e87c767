// What an encrypted workbook costs before its package is read: the key derivation, whose rounds
// the file chooses (Excel writes 100,000; the limit kMaxSpinCount is 10,000,000, so a round's
// time times the limit bounds the wait), and decrypting the package, per MiB.
#include <string>

#include <benchmark/benchmark.h>

#include "encrypted/encrypted_package.hpp"
#include "support/encrypted_writer.hpp"

namespace {

using spreadsheet::crypto::HashAlgorithm;

void decrypt(benchmark::State& state, const std::string& file, std::size_t packageBytes) {
    for (auto _ : state) benchmark::DoNotOptimize(spreadsheet::decryptedPackage(file));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * packageBytes));
}

// Argument: the spin count, SHA-512 (Excel's choice) and SHA-1.
void BM_AgileKeySha512(benchmark::State& state) {
    const std::string package(4096, 'x');
    decrypt(state, testsupport::encryptedWorkbook(testsupport::agileEncryption(
                       package, u"VelvetSweatshop", HashAlgorithm::Sha512, 256, static_cast<std::uint32_t>(state.range(0)))),
            package.size());
}
BENCHMARK(BM_AgileKeySha512)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_AgileKeySha1(benchmark::State& state) {
    const std::string package(4096, 'x');
    decrypt(state, testsupport::encryptedWorkbook(testsupport::agileEncryption(
                       package, u"VelvetSweatshop", HashAlgorithm::Sha1, 128, static_cast<std::uint32_t>(state.range(0)))),
            package.size());
}
BENCHMARK(BM_AgileKeySha1)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// Argument: the package in MiB; one round of key derivation, so the package's decryption is
// what is measured.
void BM_AgilePackage(benchmark::State& state) {
    const std::string package(static_cast<std::size_t>(state.range(0)) << 20, 'x');
    decrypt(state, testsupport::encryptedWorkbook(
                       testsupport::agileEncryption(package, u"VelvetSweatshop", HashAlgorithm::Sha512, 256, 1)),
            package.size());
}
BENCHMARK(BM_AgilePackage)->Arg(4)->Unit(benchmark::kMillisecond);

// The standard kind: always 50,000 rounds of SHA-1, then AES-ECB over the package.
void BM_StandardPackage(benchmark::State& state) {
    const std::string package(static_cast<std::size_t>(state.range(0)) << 20, 'x');
    decrypt(state, testsupport::encryptedWorkbook(testsupport::standardEncryption(package, u"VelvetSweatshop")),
            package.size());
}
BENCHMARK(BM_StandardPackage)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
