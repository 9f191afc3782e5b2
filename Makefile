# Holmfast: the two commands a newcomer needs are `make demo` and `make test`.
JOBS ?= $(shell nproc)
BUILD ?= build
CMAKE_FLAGS ?=

.PHONY: deps build test demo bench test-asan test-tsan test-clang clean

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

bench: build
	$(BUILD)/bench/holmfast-bench --benchmark_min_time=0.2

test-asan:
	$(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DHOLMFAST_SANITIZE=address,undefined -DCMAKE_BUILD_TYPE=Debug"

test-tsan:
	TSAN_OPTIONS="suppressions=$(CURDIR)/tests/tsan.supp" $(MAKE) test BUILD=build-tsan CMAKE_FLAGS="-DHOLMFAST_SANITIZE=thread -DCMAKE_BUILD_TYPE=Debug"

# The phones build with clang: the same suite, built by clang.
test-clang:
	CXX=clang++ CC=clang $(MAKE) test BUILD=build-clang

clean:
	rm -rf build build-asan build-tsan build-clang
