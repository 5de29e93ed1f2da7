# The commands a person types. The build itself is CMake's, in build/.
JOBS ?= $(shell nproc)
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
CTEST_FLAGS ?= --output-on-failure --timeout 300

.PHONY: all deps configure build test test-unit test-sanitize run dist bench clean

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
# AddressSanitizer and UndefinedBehaviorSanitizer.
test: build
	cd $(BUILD) && ctest -j $(JOBS) $(CTEST_FLAGS)
	$(MAKE) --no-print-directory test-sanitize

test-sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DPALVERN_SANITIZE=ON -DPALVERN_WERROR=ON -DPALVERN_E2E=OFF
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && ctest -j $(JOBS) -LE e2e $(CTEST_FLAGS)

run: build
	$(BUILD)/palvern

dist: build
	cmake --build $(BUILD) --target dist

bench: build
	cmake --build $(BUILD) --target benches
	@echo "Benchmarks are in $(BUILD)/bench/; run each one by name."

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
