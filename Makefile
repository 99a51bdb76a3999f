# The two everyday commands: `make test` (installs what the build needs,
# configures, builds and runs every test) and `make test-asan` (the same under
# AddressSanitizer and UndefinedBehaviorSanitizer).
# WERROR=ON turns compiler warnings into errors, as CI does.
WERROR ?= OFF
# `make fuzz` fuzzes every libFuzzer target for FUZZ_SECONDS seconds each,
# FUZZ_JOBS of them at a time.
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 3

.PHONY: deps test test-asan build bench fuzz format clean

deps:
	@scripts/install-deps.sh

build: deps
	cmake --preset dev -DVELORIN_WARNINGS_AS_ERRORS=$(WERROR)
	cmake --build --preset dev

test: build
	ctest --preset dev

# Benchmarks of the developer build, run by hand (not part of CI).
bench: build
	build/dev/bench/ScannerSensorIOBench
	build/dev/bench/KORImportBench
	build/dev/bench/UnitStepBench
	build/dev/bench/TestAutomationBench
	build/dev/bench/CreateModulesBench

test-asan: deps
	cmake --preset asan -DVELORIN_WARNINGS_AS_ERRORS=$(WERROR)
	cmake --build --preset asan
	ctest --preset asan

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
