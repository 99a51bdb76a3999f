# The two everyday commands: `make test` (installs what the build needs,
# configures, builds and runs every test) and `make test-asan` (the same under
# AddressSanitizer and UndefinedBehaviorSanitizer).
# WERROR=ON turns compiler warnings into errors, as CI does.
WERROR ?= OFF

.PHONY: deps test test-asan build bench format clean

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

format:
	git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf build
