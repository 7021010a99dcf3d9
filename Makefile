# Two commands on a fresh Debian 12 machine: `make run` and `make test`.
JOBS ?= $(shell nproc)

.PHONY: run test test-tsan deps build build-asan build-tsan build-fuzz fuzz fuzz-short bench bench-large bench-audio package clean

run: build
	./build/kwillo

test: build build-asan build-tsan
	cd build && ctest --output-on-failure -j$(JOBS)
	cd build-asan && ctest --output-on-failure -j$(JOBS)
	cd build-tsan && ctest --output-on-failure -L "audio|threads" -j$(JOBS)
	$(MAKE) fuzz-short

deps:
	./tools/install-deps.sh

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
	cmake --build build -j$(JOBS)

# Second tree with AddressSanitizer and UndefinedBehaviorSanitizer, so memory faults fail the suite.
build-asan: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKWILLO_SANITIZE=ON
	cmake --build build-asan -j$(JOBS)

# Third tree, clang only: the store, the settings file and their libFuzzer targets (tests/fuzz).
build-fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKWILLO_FUZZ=ON
	cmake --build build-fuzz -j$(JOBS)

# New inputs land in build-fuzz/corpus, never in the committed seeds.
fuzz: build-fuzz
	./tests/fuzz/run.sh build-fuzz 300

fuzz-short: build-fuzz
	./tests/fuzz/run.sh build-fuzz 30

# The Debian package: build/kwillo_<version>_<arch>.deb.
package: build
	cd build && cpack -G DEB

# Fourth tree with ThreadSanitizer: only the audio library, the store's threads and their tests
# (ctest labels "audio" and "threads").
build-tsan: deps
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DKWILLO_TSAN=ON
	cmake --build build-tsan --target audio_tests threads_tests -j$(JOBS)

test-tsan: build-tsan
	cd build-tsan && ctest --output-on-failure -L "audio|threads" -j$(JOBS)

bench: build
	./build/bench/kwillo_bench
	./build/bench/kwillo_startbench
	./build/bench/kwillo_idlebench
	./build/bench/kwillo_findbench
	./bench/startup.sh ./build/kwillo

# The same stores with 1,000,000 entries too (327 MB of data; minutes, not part of `make test`).
bench-large: build
	./build/bench/kwillo_bench --large
	./build/bench/kwillo_startbench --large
	./build/bench/kwillo_findbench --large
	./bench/startup.sh ./build/kwillo 5 100000 1000000

# Audio figures (see bench/README.md): CPU against mpg123, loop gap, stop latency. About 4.5 minutes.
bench-audio: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
	cmake --build build --target kwillo_audiobench -j$(JOBS)
	./tests/with-pulse.sh ./build/bench/kwillo_audiobench

clean:
	rm -rf build build-asan build-tsan build-fuzz
