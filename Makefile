# The commands a person types. The build itself is CMake's, in build/.
JOBS ?= $(shell nproc)
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
TSAN_BUILD ?= build-tsan
# The test programs whose tests run a program on the headless harness's
# second thread, in lock-step with the test's own.
TSAN_TESTS ?= test_headless test_controls test_help test_palvern test_pvinstal
CTEST_FLAGS ?= --output-on-failure --timeout 300

.PHONY: all deps configure build test test-unit test-sanitize test-tsan run dist bench vs-mc format clean

all: build

deps:
	@scripts/install-deps.sh

# Configured again when this file changes, so that its options reach an
# existing build directory.
$(BUILD)/CMakeCache.txt: Makefile
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPALVERN_WERROR=ON

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Every test of the normal build, then the unit and flow tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer (with the suppressions of
# scripts/lsan-suppressions.txt for leaks inside the libraries we use).
test: build
	cd $(BUILD) && ctest -j $(JOBS) $(CTEST_FLAGS)
	$(MAKE) --no-print-directory test-sanitize

test-sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DPALVERN_SANITIZE=ON -DPALVERN_WERROR=ON -DPALVERN_E2E=OFF
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan-suppressions.txt \
	    ctest -j $(JOBS) -LE e2e $(CTEST_FLAGS)

# The harness's two threads under ThreadSanitizer; not part of `make test`.
# Each program runs in $(JOBS) gtest shards at once; any race report fails it.
test-tsan: deps
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DPALVERN_TSAN=ON
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_TESTS)
	@failed=0; for prog in $(TSAN_TESTS); do \
	    for shard in $$(seq 0 $$(($(JOBS) - 1))); do echo $$shard; done | \
	    PALVERN_BUILD_DIR=$(CURDIR)/$(TSAN_BUILD) TSAN_OPTIONS="halt_on_error=0 exitcode=66" \
	    GTEST_TOTAL_SHARDS=$(JOBS) xargs -P $(JOBS) -I{} env GTEST_SHARD_INDEX={} \
	        sh -c '$(TSAN_BUILD)/tests/'$$prog' --gtest_brief=1 > $(TSAN_BUILD)/'$$prog'.{}.log 2>&1' \
	    && echo "$$prog: passed" || { failed=1; echo "$$prog: FAILED (see $(TSAN_BUILD)/$$prog.*.log)"; }; \
	done; exit $$failed

run: build
	$(BUILD)/palvern

dist: build
	cmake --build $(BUILD) --target dist

bench: build
	cmake --build $(BUILD) --target benches
	@echo "Benchmarks are in $(BUILD)/bench/; run each one by name."

# Palvern against mc side by side in one private tmux (a few minutes, and
# about 3.5 GB in /tmp); not part of `make test`. VS_MC_FLAGS go to the
# program, e.g. VS_MC_FLAGS="--files 20000 --copy-mib 256".
vs-mc: build
	BUILD=$(BUILD) JOBS=$(JOBS) bench/vs-mc/run.sh $(VS_MC_FLAGS)

# The one form of the C++ files (.clang-format); `make test` checks it.
format:
	git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format -i

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(TSAN_BUILD)
