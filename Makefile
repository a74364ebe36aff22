# The two set-up commands of the README: `make run` and `make test`.
JOBS ?= $(shell nproc)

.PHONY: deps build run test test-asan clean

deps:
	@scripts/install-deps

build: deps
	cmake --preset dev
	cmake --build --preset dev -j $(JOBS)

run: build
	build/dev/game/brinedash $(ARGS)

test: build
	ctest --preset dev -j $(JOBS)

test-asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

clean:
	rm -rf build

# Fuzzing (clang and libFuzzer, see fuzz/README.md): every target over its seeds and regression
# cases once (CI), or a search of FUZZ_SECONDS per target.
.PHONY: fuzz fuzz-check
FUZZ_SECONDS ?= 60
FUZZ_CONFIGURE = cmake -S . -B build/fuzz -G Ninja -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
	-DCMAKE_BUILD_TYPE=RelWithDebInfo -DBD_FUZZ=ON -DBD_BUILD_TESTS=OFF -DBD_BUILD_BENCH=OFF

fuzz-check: deps
	$(FUZZ_CONFIGURE)
	cmake --build build/fuzz -j $(JOBS) --target fuzz-check

fuzz: deps
	$(FUZZ_CONFIGURE) -DBD_FUZZ_SECONDS=$(FUZZ_SECONDS)
	cmake --build build/fuzz -j $(JOBS) --target fuzz
