# Two commands on a fresh Debian 12 machine: `make run` and `make test`.
JOBS ?= $(shell nproc)

.PHONY: run test deps build build-asan bench clean

run: build
	./build/kwillo

test: build build-asan
	cd build && ctest --output-on-failure -j$(JOBS)
	cd build-asan && ctest --output-on-failure -j$(JOBS)

deps:
	./tools/install-deps.sh

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
	cmake --build build -j$(JOBS)

# Second tree with AddressSanitizer and UndefinedBehaviorSanitizer, so memory faults fail the suite.
build-asan: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKWILLO_SANITIZE=ON
	cmake --build build-asan -j$(JOBS)

bench: build
	./build/bench/kwillo_bench
	./build/bench/kwillo_startbench
	./build/bench/kwillo_idlebench
	./bench/startup.sh ./build/kwillo

clean:
	rm -rf build build-asan
