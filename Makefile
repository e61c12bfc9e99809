# Convenience wrappers around CMake. Every target installs what is missing first.
BUILD ?= build
JOBS ?= $(shell nproc)
MAP ?= examples/sample-map.bmp
FUZZ_SECONDS ?= 60
PREFIX ?= /usr/local

.PHONY: run test bench fuzz sanitize deps build clean install package

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/quarvel "$(MAP)"

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: build
	./$(BUILD)/bench/quarvel_bench
	QT_QPA_PLATFORM=offscreen ./$(BUILD)/bench/quarvel_paint_bench

# The programs, desktop entry, icons, metainfo and manual pages under PREFIX.
install: build
	cmake --install $(BUILD) --prefix "$(PREFIX)"

# A Debian package of the same files in $(BUILD), installed under /usr.
package: build
	cd $(BUILD) && cpack -G DEB

# The core tests again with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQUARVEL_SANITIZE=ON -DQUARVEL_GUI=OFF \
	  -DQUARVEL_BENCH=OFF >/dev/null
	@cmake --build build-asan -j $(JOBS) --target quarvel_core_tests quarvel_cli_tests
	cd build-asan && ctest --output-on-failure -j $(JOBS)

# Each reader is fuzzed for FUZZ_SECONDS, starting from the seeds its tests write.
fuzz: deps
	@CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARVEL_FUZZ=ON \
	  -DQUARVEL_GUI=OFF -DQUARVEL_TESTS=ON -DQUARVEL_BENCH=OFF >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzz_bmp_reader fuzz_png_reader quarvel_core_tests
	@mkdir -p build-fuzz/corpus build-fuzz/corpus-png
	QUARVEL_SEED_DIR=build-fuzz/corpus QUARVEL_PNG_SEED_DIR=build-fuzz/corpus-png \
	  ./build-fuzz/tests/quarvel_core_tests --gtest_filter='*SeedCorpus*' >/dev/null
	./build-fuzz/fuzz/fuzz_bmp_reader -max_total_time=$(FUZZ_SECONDS) -max_len=65536 \
	  -artifact_prefix=build-fuzz/ build-fuzz/corpus
	./build-fuzz/fuzz/fuzz_png_reader -max_total_time=$(FUZZ_SECONDS) -max_len=65536 \
	  -artifact_prefix=build-fuzz/png- build-fuzz/corpus-png

clean:
	rm -rf $(BUILD) build-asan build-fuzz
