# Drives CMake. `make run` builds and starts the player, `make test` builds and runs every test.
BUILD ?= build
JOBS  ?= $(shell nproc)
TYPE  ?= RelWithDebInfo

.PHONY: deps configure build run test bench lint clean

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(TYPE) >/dev/null

build: configure
	@cmake --build $(BUILD) -j$(JOBS)

run: build
	$(BUILD)/bin/Stingrack

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS) --timeout 300

bench: configure
	@cmake --build $(BUILD) -j$(JOBS) --target benchmarks
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

# clang-tidy over the program's own sources (.clang-tidy); not part of `make test`.
lint: configure
	@scripts/lint $(BUILD) $(JOBS)

clean:
	rm -rf $(BUILD)
