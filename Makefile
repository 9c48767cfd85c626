# Thin wrappers over the CMake presets. Every target installs what is missing first.
JOBS ?= $(shell nproc)
MAKEFLAGS += --no-print-directory
BUILDS := win32 win64 native native-asan

.PHONY: all deps build test demo bench release clean $(BUILDS)

all: build

deps:
	@scripts/deps.sh

build: deps $(BUILDS)

$(BUILDS): deps
	@test -f build/$@/CMakeCache.txt || cmake --preset $@ >/dev/null
	@cmake --build build/$@ -j$(JOBS)

test: build
	@scripts/test.sh

demo: build
	@scripts/demo.sh

bench: build
	@scripts/bench.sh

release: build
	@scripts/release.sh

clean:
	rm -rf build dist out
