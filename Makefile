# Holmfast: the two commands a newcomer needs are `make demo` and `make test`.
JOBS ?= $(shell nproc)
space := $(subst ,, )
BUILD ?= build
CMAKE_FLAGS ?=
# How long `make fuzz` runs each fuzz target.
FUZZ_SECONDS ?= 10

.PHONY: deps build test demo lint bench bench-compare test-asan test-tsan test-tsan-threaded test-clang cross-test fuzz clean

deps:
	@bash scripts/install-deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

demo: build
	bash demo/run.sh $(BUILD)

# The demo's scripts through luacheck, with the host's script API as its globals.
lint: build
	$(MAKE) -C demo lint HOLMFAST_PACK=$(abspath $(BUILD))/apps/holmfast-pack

bench: build
	$(BUILD)/bench/holmfast-bench --benchmark_min_time=0.2
	python3 bench/bots.py --build $(BUILD) --reduced

# Every pair of docs/performance.md's table side by side, with the ratios.
bench-compare: build
	python3 bench/compare.py --build $(BUILD)

test-asan:
	$(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DHOLMFAST_SANITIZE=address,undefined -DCMAKE_BUILD_TYPE=Debug"

# ThreadSanitizer: the libraries built without it are left out of its view
# (their own accesses), our code called from their threads is not.
TSAN_ENV = TSAN_OPTIONS="suppressions=$(CURDIR)/tests/tsan/suppressions.supp ignore_noninstrumented_modules=1"
TSAN_FLAGS = -DHOLMFAST_SANITIZE=thread -DCMAKE_BUILD_TYPE=Debug
# The threaded suites, as CI runs them.
TSAN_SUITES = net host script engine

test-tsan:
	$(TSAN_ENV) $(MAKE) test BUILD=build-tsan CMAKE_FLAGS="$(TSAN_FLAGS)"

test-tsan-threaded: deps
	test -f build-tsan/build.ninja || cmake -S . -B build-tsan -G Ninja $(TSAN_FLAGS)
	cmake --build build-tsan -j $(JOBS) --target $(addprefix test_,$(TSAN_SUITES)) tsan-handler-race
	cd build-tsan && $(TSAN_ENV) ctest --output-on-failure -j $(JOBS) -L '^($(subst $(space),|,$(TSAN_SUITES)))$$' -E '^SharedProcess' && \
	  $(TSAN_ENV) ctest --output-on-failure -R '^Tsan\.'


# The phones build with clang: the same suite, built by clang.
test-clang:
	CXX=clang++ CC=clang $(MAKE) test BUILD=build-clang

# The phones' processor: everything built for 64-bit ARM Linux by Debian's
# cross compiler, and the whole suite run under qemu-aarch64 (docs/platforms.md).
cross-test:
	@bash scripts/install-deps.sh --cross aarch64
	test -f build-aarch64/build.ninja || cmake -S . -B build-aarch64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/aarch64-linux-gnu.cmake $(CMAKE_FLAGS)
	cmake --build build-aarch64 -j $(JOBS) --target holmfast-tests holmfast-player holmfast-pack holmfast-server
	cd build-aarch64 && ctest --output-on-failure -j $(JOBS)

# Builds the fuzz targets of tests/fuzz and runs each for FUZZ_SECONDS on a
# scratch copy of its corpus; a finding fails the run.
fuzz: deps
	test -f build-fuzz/build.ninja || CXX=clang++ CC=clang cmake -S . -B build-fuzz -G Ninja -DHOLMFAST_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS) --target holmfast-fuzzers
	bash tests/fuzz/run.sh build-fuzz/tests/fuzz $(FUZZ_SECONDS)

clean:
	rm -rf build build-asan build-tsan build-clang build-aarch64 build-fuzz
