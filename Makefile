# Thin wrapper over CMake. `make run` builds in Release and runs the GPU study;
# `make test` builds and runs every test twice: a normal build and an
# AddressSanitizer/UBSan build in which any sanitizer report fails the run.
JOBS ?= $(shell nproc 2>/dev/null || echo 4)
RUN_N ?= 20
RUN_DIR ?= build/run-output

.PHONY: all build run bench fuzz test test-normal test-sanitize clean

all: build

build:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DGPUSIM_TESTS=OFF
	cmake --build build -j $(JOBS) --target gpusim

run: build
	mkdir -p $(RUN_DIR)
	./build/gpusim -N $(RUN_N) -n 10 -a $(RUN_DIR)/gpu.csv -b $(RUN_DIR)/gpu.bin
	@if [ -f $(RUN_DIR)/gpu.csv ]; then echo "--- $(RUN_DIR)/gpu.csv"; cat $(RUN_DIR)/gpu.csv; \
	 else echo "--- no CSV file was written"; fi

# Speed and memory on the GPU study (replications per CPU-second and ns per
# firing without output, with -a and with -b; instructions per firing; peak
# memory at 10^5 and 10^6 replications); not a test: nothing fails on a slow
# machine. BASELINE=<another gpusim> prints the same figures for it.
BASELINE ?=
bench: build
	./bench/run.sh build/gpusim 200000 5 $(BASELINE)

# The manager's command reader, and the simulator's handling of the
# commands, under libFuzzer (clang++) for FUZZ_SECONDS, starting from the
# commands the tests send; not part of make test.
FUZZ_SECONDS ?= 60
fuzz:
	cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DGPUSIM_FUZZ=ON -DGPUSIM_TESTS=OFF
	cmake --build build-fuzz -j $(JOBS) --target manager_command_fuzz
	mkdir -p build-fuzz/corpus
	cp tests/Fuzz/corpus/* build-fuzz/corpus/
	./build-fuzz/manager_command_fuzz -max_total_time=$(FUZZ_SECONDS) -timeout=30 \
	  -artifact_prefix=$(CURDIR)/build-fuzz/ build-fuzz/corpus

test: test-normal test-sanitize

test-normal:
	cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build-test -j $(JOBS)
	cd build-test && ctest --output-on-failure -j $(JOBS)

test-sanitize:
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DGPUSIM_SANITIZE=ON
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf build build-test build-asan build-fuzz
