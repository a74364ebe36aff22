# The two set-up commands of the README: `make run` and `make test`.
JOBS ?= $(shell nproc)
# Extra configure options, e.g. CMAKE_FLAGS=-DBD_WARNINGS_AS_ERRORS=ON (CI).
CMAKE_FLAGS ?=

.PHONY: deps build run test test-asan test-tsan format-check emulator clean

# The host's kit settings (the game's product key and secret), shared by the host and the emulator.
KIT_SETTINGS ?= $(or $(XDG_CONFIG_HOME),$(HOME)/.config)/brinedash/kit-settings.plist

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

# The local service emulator on 127.0.0.1:8800 (where the bundle's kit settings point), run by
# Debian's Python, which the install script gives the emulator's libraries; it writes the host's
# kit settings on first use. EMULATOR_ARGS adds options (e.g. --fresh-devices).
emulator: deps
	/usr/bin/python3 tools/emulator/emulator.py --port 8800 --presence-port 61613 --host-settings "$(KIT_SETTINGS)" \
		$(EMULATOR_ARGS)

# The tests that cross threads (ctest label "threads") under ThreadSanitizer.
test-tsan: deps
	cmake --preset tsan
	cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan -j $(JOBS)

# Each program of the tests that cross threads (ctest label "threads") as one process, its cases
# shuffled and repeated, all the programs at once, so that a case that leaves something behind for
# a later one fails (CI). One seed serves every program: it is printed, with a command that replays
# a failing program; ANY_ORDER_SEED fixes it. The slowest programs repeat fewer times, to keep the
# step to a few minutes, and a program that takes more than ANY_ORDER_TIMEOUT seconds (a hang)
# fails with its last lines shown.
ANY_ORDER_REPEAT ?= 10
ANY_ORDER_TIMEOUT ?= 420
ANY_ORDER_SEED ?=
ANY_ORDER_SLOW ?= game_tests=1 kit_services_tests=3 kit_pages_account_tests=6 \
	kit_pages_social_outreach_tests=4 kit_pages_social_lists_tests=5
# The page audit's cases are whole host runs of a minute or more, each with an emulator of its own:
# they share nothing in the process, so they are left to the normal run.
ANY_ORDER_FILTERS ?= game_tests=-HostPageAudit.*
.PHONY: test-any-order
test-any-order: build
	scripts/test-any-order --build-dir build/dev --jobs $(JOBS) --repeat $(ANY_ORDER_REPEAT) \
		--timeout $(ANY_ORDER_TIMEOUT) \
		$(if $(ANY_ORDER_SEED),--seed $(ANY_ORDER_SEED)) $(addprefix --repeat-for ,$(ANY_ORDER_SLOW)) \
		$(addprefix --filter-for ,$(ANY_ORDER_FILTERS))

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

# The whole tree (libraries, host, tests and benchmarks) built once with clang 14, warnings as
# errors, so code that only gcc accepts is caught (CI). No tests are run.
.PHONY: build-clang
build-clang: deps
	cmake -S . -B build/clang -G Ninja -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo -DBD_WARNINGS_AS_ERRORS=ON $(CMAKE_FLAGS)
	cmake --build build/clang -j $(JOBS)
