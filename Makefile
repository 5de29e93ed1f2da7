# The commands a person types. The build itself is CMake's, in build/.
JOBS ?= $(shell nproc)
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
TSAN_BUILD ?= build-tsan
# The fuzz targets (fuzz/), built with clang; `make fuzz` runs each for
# FUZZ_SECONDS, FUZZ_JOBS of them at once.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= $(JOBS)
# The paths the targets are given are absolute, so that a run can be
# repeated from anywhere.
FUZZ_DIR = $(abspath $(FUZZ_BUILD))
FUZZ_TARGETS = $(patsubst fuzz/%_fuzz.cpp,%,$(wildcard fuzz/*_fuzz.cpp))
# The test programs whose tests run a program on the headless harness's
# second thread, in lock-step with the test's own.
TSAN_TESTS ?= test_headless test_controls test_help test_palvern test_pvinstal
CTEST_FLAGS ?= --output-on-failure --timeout 300
# Where `make install` puts Palvern, and the staging root it is put under.
PREFIX ?= /usr/local
DESTDIR ?=
destdir = $(if $(DESTDIR),$(abspath $(DESTDIR)))

.PHONY: all deps configure build test test-unit test-sanitize test-tsan faults fuzz-build fuzz test-fuzz run dist install uninstall deb bench vs-mc format clean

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
	$(MAKE) --no-print-directory test-fuzz

test-sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DPALVERN_SANITIZE=ON -DPALVERN_WERROR=ON -DPALVERN_E2E=OFF
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan-suppressions.txt \
	    ctest -j $(JOBS) -LE e2e $(CTEST_FLAGS)

# The fuzz targets: the whole tree compiled by clang with the fuzzer's
# coverage, AddressSanitizer and UndefinedBehaviorSanitizer.
fuzz-build: deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DPALVERN_FUZZ=ON -DPALVERN_WERROR=ON -DPALVERN_E2E=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers

# Each target over its committed corpus only, no new inputs: an input that
# once found a fault keeps being tried. Part of `make test`.
test-fuzz: fuzz-build
	cd $(FUZZ_BUILD) && ctest -j $(JOBS) -L fuzz $(CTEST_FLAGS)

# Each target for FUZZ_SECONDS, from its committed corpus; what it finds new
# goes to $(FUZZ_BUILD)/corpus/NAME (copy what is worth keeping into
# fuzz/corpus/NAME), a crashing input to $(FUZZ_BUILD)/artifacts/, and the
# run's log to $(FUZZ_BUILD)/logs/NAME.log. Ends with each target's figures.
fuzz: fuzz-build
	@mkdir -p $(FUZZ_BUILD)/logs $(FUZZ_BUILD)/artifacts
	@for name in $(FUZZ_TARGETS); do echo $$name; done | xargs -P $(FUZZ_JOBS) -I{} sh -c ' \
	    mkdir -p $(FUZZ_DIR)/corpus/{}; rm -rf $(FUZZ_DIR)/tmp/{}; mkdir -p $(FUZZ_DIR)/tmp/{}; \
	    TMPDIR=$(FUZZ_DIR)/tmp/{} $(FUZZ_DIR)/fuzz/{}_fuzz -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	        -artifact_prefix=$(FUZZ_DIR)/artifacts/{}- $(FUZZ_DIR)/corpus/{} $(CURDIR)/fuzz/corpus/{} \
	        > $(FUZZ_DIR)/logs/{}.log 2>&1 || echo "{}: FAULT FOUND (see $(FUZZ_BUILD)/logs/{}.log)"'
	@failed=0; for name in $(FUZZ_TARGETS); do \
	    line=$$(grep -E "^#[0-9]+[[:space:]]+DONE" $(FUZZ_BUILD)/logs/$$name.log | tail -1); \
	    if [ -n "$$line" ]; then echo "$$name: $$line"; else echo "$$name: no result"; failed=1; fi; \
	done; exit $$failed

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

# The fault matrix (tests/faults/): settings writers killed outright, full
# disks, entries and drives that change under the list, and the real program
# ended by a signal or by its terminal while it copies. Each case checks that
# its tree holds what it held before. `make test` runs them too; here the
# program runs by itself, so that a skipped case prints its reason.
faults: build
	cd $(BUILD) && PALVERN_BUILD_DIR=$(CURDIR)/$(BUILD) tests/test_faults --gtest_filter='Faults*'

run: build
	$(BUILD)/palvern

dist: build
	cmake --build $(BUILD) --target dist

# The programs, the default files and the manual pages under $(PREFIX), with a
# manifest that `make uninstall` removes exactly that by. Each is given its
# mode; the umask keeps what is made on the way there as closed.
install: build
	umask 022 && DESTDIR="$(destdir)" cmake --install $(BUILD) --prefix $(PREFIX)

uninstall:
	cmake -DMANIFEST="$(destdir)$(PREFIX)/share/palvern/install-manifest.txt" -DDESTDIR="$(destdir)" \
	    -P scripts/uninstall.cmake

# A Debian package of the build, in $(BUILD)/.
deb: build
	scripts/make-deb.sh $(BUILD) $(BUILD)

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
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)
