# The everyday commands: `make run` (installs what the build needs, builds, and
# runs the stand-in host on the sample experiment), `make test` (the same, then
# every test), `make test-asan` (the tests under AddressSanitizer and
# UndefinedBehaviorSanitizer) and `make test-tsan` (the tests under
# ThreadSanitizer).
# WERROR=ON turns compiler warnings into errors, as CI does.
WERROR ?= OFF
# `make fuzz` fuzzes every libFuzzer target for FUZZ_SECONDS seconds each,
# FUZZ_JOBS of them at a time.
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 3

.PHONY: deps run test test-asan test-tsan build bench fuzz format clean

deps:
	@scripts/install-deps.sh

build: deps
	cmake --preset dev -DVELORIN_WARNINGS_AS_ERRORS=$(WERROR)
	cmake --build --preset dev

test: build
	ctest --preset dev

# The main job: the stand-in host runs the sample experiment end to end, then compares the run
# with its recorded test data.
run: build
	build/dev/tools/lidar-host/lidar-host run examples/UrbanCrossing.kor \
	  --results examples/UrbanCrossing.results.txtpb --ta examples/UrbanCrossing.ta.txtpb \
	  --compare examples/UrbanCrossing.testdata

# Benchmarks of the developer build, run by hand (not part of CI).
bench: build
	build/dev/bench/ScannerSensorIOBench
	build/dev/bench/KORImportBench
	build/dev/bench/UnitStepBench
	build/dev/bench/TestAutomationBench
	build/dev/bench/CreateModulesBench
	build/dev/bench/LidarCreationBench
	build/dev/bench/LidarHostBench

test-asan: deps
	cmake --preset asan -DVELORIN_WARNINGS_AS_ERRORS=$(WERROR)
	cmake --build --preset asan
	ctest --preset asan

# g++'s ThreadSanitizer: its runtime is a shared library, so the plug-in, linked
# with --no-undefined, finds the sanitizer's symbols (clang's runtime is linked
# into programs only).
test-tsan: deps
	cmake --preset tsan -DVELORIN_WARNINGS_AS_ERRORS=$(WERROR)
	cmake --build --preset tsan
	ctest --preset tsan

# Fails on a crash, a leak, a sanitizer report or an input slower than 10 s;
# what failed is kept in build/fuzz/fuzz/runs/<target>/artifacts.
fuzz: deps
	cmake --preset fuzz -DVELORIN_WARNINGS_AS_ERRORS=$(WERROR)
	cmake --build --preset fuzz
	FUZZ_SECONDS=$(FUZZ_SECONDS) ctest --preset fuzz -j $(FUZZ_JOBS) --timeout $$(($(FUZZ_SECONDS) + 300))

format:
	git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf build
