# Drives CMake. `make run` builds and starts the player, `make test` builds the player and the benchmarks and
# runs every test: the main build folder's (the format check among them; a failing test runs once more, and one
# that passes only then fails the run unless tests/quarantine.txt lists it), clang-tidy over the program's
# sources, tests and benchmarks, the ThreadSanitizer tests and fuzz drivers of build-sanitize, and every unit
# test again in build-clang, where clang builds the libraries, the program and the tests with AddressSanitizer
# and UBSan and the stricter warnings (the lock checks among them) as errors.
BUILD ?= build
SANITIZE_BUILD ?= $(BUILD)-sanitize
CLANG_BUILD ?= $(BUILD)-clang
JOBS  ?= $(shell nproc)
TYPE  ?= RelWithDebInfo

.PHONY: deps configure build bench-build sanitize-build clang-build run test checks sanitize-test soak bench lint clean

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(TYPE) >/dev/null

build: configure
	@cmake --build $(BUILD) -j$(JOBS)

# The benchmarks are built by `make test` too, so a change cannot break them unseen.
bench-build: configure
	@cmake --build $(BUILD) -j$(JOBS) --target benchmarks

run: build
	$(BUILD)/bin/Stingrack

# ThreadSanitizer and AddressSanitizer+UBSan builds of the tests and fuzz drivers that ask for them (the
# libraries they link are plain).
sanitize-build: deps
	@cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(TYPE) -DSR_SANITIZERS=ON >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j$(JOBS) --target sanitizer_checks

# The libraries, the program and every unit test (not those that drive a desktop, nor the benchmarks) built by
# a second compiler, clang, with AddressSanitizer and UBSan (-DSR_ASAN_UBSAN=ON) and the stricter warnings as
# errors (-DSR_STRICT_WARNINGS=ON).
clang-build: deps
	@CC=clang CXX=clang++ cmake -S . -B $(CLANG_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(TYPE) -DSR_STRICT_WARNINGS=ON \
		-DSR_ASAN_UBSAN=ON >/dev/null
	@cmake --build $(CLANG_BUILD) -j$(JOBS)

# The main build's suite runs in front. Beside it, at the lowest CPU priority, `checks` builds the sanitizer
# and clang folders, runs clang-tidy and then those folders' tests: the desktop tests that make up most of the
# suite's time leave most cores idle, and at nice 19 the checks take only what the suite leaves. Their output
# is kept in $(BUILD)/checks.log and shown once the suite has ended; either failing fails the run, and what
# failed in the suite is repeated last.
test: build bench-build
	@nice -n 19 $(MAKE) --no-print-directory checks >$(BUILD)/checks.log 2>&1 & checks=$$!; \
	scripts/run-suite $(BUILD) $(JOBS) --timeout 300 -LE soak --resource-spec-file $(CURDIR)/tests/desktops.json; \
	suite=$$?; wait $$checks; status=$$?; cat $(BUILD)/checks.log; \
	[ $$suite -eq 0 ] || { echo "test: the main suite failed"; cat $(BUILD)/suite-failures.txt; }; \
	[ $$status -eq 0 ] || echo "test: the checks failed"; \
	[ $$suite -eq 0 ] && [ $$status -eq 0 ]

checks: sanitize-build clang-build
	@scripts/lint $(BUILD) $(JOBS)
	@$(MAKE) --no-print-directory sanitize-test

sanitize-test:
	cd $(SANITIZE_BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS) --timeout 600 -L sanitize
	@scripts/run-suite $(CLANG_BUILD) $(JOBS) --timeout 600 -LE soak

# The long runs (label "soak"): the player through a 10-minute show (STINGRACK_SOAK_MINUTES sets another length).
soak: build
	cd $(BUILD) && ctest --output-on-failure --timeout 7200 -L soak --resource-spec-file $(CURDIR)/tests/desktops.json

bench: bench-build
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

# clang-tidy over the program's own sources, tests and benchmarks (.clang-tidy), every finding an error; also
# run by `make test`.
lint: configure
	@scripts/lint $(BUILD) $(JOBS)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(CLANG_BUILD)
