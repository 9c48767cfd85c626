# Thin wrappers over the CMake presets. Every target installs what is missing first.
JOBS ?= $(shell nproc)
MAKEFLAGS += --no-print-directory
BUILDS := win32 win64 native native-asan

.PHONY: all deps build test demo bench release clean $(BUILDS)

all: build

deps:
	@scripts/deps.sh

build: deps $(BUILDS)

# Quiet unless V=1: the build's own lines are shown only when it fails (and stay in build/NAME/build.log).
V ?= 0
$(BUILDS): deps
	@test -f build/$@/CMakeCache.txt || cmake --preset $@ >/dev/null
ifeq ($(V),1)
	@cmake --build build/$@ -j$(JOBS)
else
	@start=$$(date +%s); cmake --build build/$@ -j$(JOBS) >build/$@/build.log 2>&1 || \
	  { cat build/$@/build.log; echo "make: the $@ build FAILED (its output above, kept in build/$@/build.log)"; exit 1; }; \
	  echo "build $@: built in build/$@ ($$(( $$(date +%s) - start )) s; V=1 shows the build's lines)"
endif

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
