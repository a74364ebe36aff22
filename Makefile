# The two set-up commands of the README: `make run` and `make test`.
JOBS ?= $(shell nproc)
# Extra configure options, e.g. CMAKE_FLAGS=-DBD_WARNINGS_AS_ERRORS=ON (CI).
CMAKE_FLAGS ?=

.PHONY: deps build run test test-asan format-check clean

deps:
	@scripts/install-deps

build: deps
	cmake --preset dev $(CMAKE_FLAGS)
	cmake --build --preset dev -j $(JOBS)

run: build
	build/dev/game/brinedash $(ARGS)

test: build
	ctest --preset dev -j $(JOBS)

test-asan: deps
	cmake --preset asan $(CMAKE_FLAGS)
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

# Every C++ file in the tree as the tree's .clang-format lays it out.
format-check: deps
	git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror

clean:
	rm -rf build
