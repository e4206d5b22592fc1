# make test: install dependencies, build, run every test (and again under
# ASan+UBSan, and under TSan, unless FAST=1).
# make run: install dependencies, build, start sorvalinte.

BUILD_DIR ?= build
ASAN_DIR ?= build-asan
TSAN_DIR ?= build-tsan
JOBS ?= $(shell nproc)
CMAKE_FLAGS = -G Ninja -Wno-dev

# Tests need a display only for the window layers; give them a virtual one.
ifeq ($(strip $(DISPLAY)),)
  CTEST_PREFIX = xvfb-run -a
endif
CTEST_ONE = $(CTEST_PREFIX) ctest --output-on-failure --timeout 300
CTEST = $(CTEST_ONE) -j $(JOBS)
# The tests against a real JACK server run alone, one after another (servers
# started side by side now and then refuse a client), and again when one
# fails: a server starting on a loaded machine now and then does not come up.
# So do the window tests that listen to the running synthesiser, whose
# render thread a machine loaded by the parallel run (under a sanitizer
# above all) can starve of the time to take what they send.
SERIAL_TESTS = JackMidi|JackAudio|JackClient|JackConnections|JackServer|InstrumentPagesWindow
CTEST_PARALLEL = $(CTEST) -E '$(SERIAL_TESTS)'
CTEST_SERIAL = $(CTEST_ONE) -R '$(SERIAL_TESTS)' --repeat until-pass:3
CTEST_ALL = $(CTEST_PARALLEL) && $(CTEST_SERIAL)

.PHONY: deps build test run asan tsan asan-build tsan-build

deps:
	scripts/install-deps

build: deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The serial tests leave most cores idle: each sanitizer build compiles
# beside the serial tests of the build before it.
test: build
	cd $(BUILD_DIR) && $(CTEST_PARALLEL)
ifeq ($(FAST),1)
	cd $(BUILD_DIR) && $(CTEST_SERIAL)
else
	scripts/beside "$(MAKE) --no-print-directory asan-build" "cd $(BUILD_DIR) && $(CTEST_SERIAL)"
	cd $(ASAN_DIR) && $(CTEST_PARALLEL)
	scripts/beside "$(MAKE) --no-print-directory tsan-build" "cd $(ASAN_DIR) && $(CTEST_SERIAL)"
	cd $(TSAN_DIR) && $(CTEST_ALL)
endif

SANITIZER_FLAGS = $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Debug -DSORV_LOCK_ORDER_CHECKS=ON -DCMAKE_CXX_COMPILER=clang++

# clang compiles the sanitizer builds in half the time GCC takes; the plain
# build, which the program runs from, stays with GCC. A cache made by
# another compiler is dropped first, since CMake would drop every setting
# given here along with it.
CLANG_CACHE = grep -qs '^CMAKE_CXX_COMPILER:.*clang++$$' $(1)/CMakeCache.txt || rm -f $(1)/CMakeCache.txt

asan: asan-build
	cd $(ASAN_DIR) && $(CTEST_ALL)

asan-build:
	@$(call CLANG_CACHE,$(ASAN_DIR))
	cmake -S . -B $(ASAN_DIR) $(SANITIZER_FLAGS) -DSORV_SANITIZE=address,undefined
	cmake --build $(ASAN_DIR) -j $(JOBS)

# The JACK library's own buffers are invisible to ThreadSanitizer: its
# copies through them are suppressed (tests/tsan.supp), nothing else.
tsan: tsan-build
	cd $(TSAN_DIR) && $(CTEST_ALL)

tsan-build:
	@$(call CLANG_CACHE,$(TSAN_DIR))
	cmake -S . -B $(TSAN_DIR) $(SANITIZER_FLAGS) -DSORV_SANITIZE=thread
	cmake --build $(TSAN_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/app/sorvalinte
