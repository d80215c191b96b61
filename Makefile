# The whole set-up on a fresh Debian machine: `make run` or `make test`.
PRESET ?= default
JOBS ?= $(shell nproc)
BUILD_DIR := $(if $(filter default,$(PRESET)),build,build-$(PRESET))

# `make test` runs every kind of test (unit, integration, e2e, ui, fuzz) and fails when one cannot
# run. To leave kinds out on purpose: `make test SURVIVAL_SKIP_TESTS="ui fuzz"`. A server-only
# set-up (SURVIVAL_SERVER_ONLY=1, no client packages) leaves out the ui tests.
SURVIVAL_SKIP_TESTS ?=
ifeq ($(SURVIVAL_SERVER_ONLY),1)
SURVIVAL_SKIP_TESTS += ui
endif
empty :=
space := $(empty) $(empty)
skipped := $(strip $(SURVIVAL_SKIP_TESTS))
skip_labels := $(if $(skipped),-LE '^($(subst $(space),|,$(skipped)))$$')

# Each benchmark is stopped after this many seconds.
BENCH_TIMEOUT ?= 900

.PHONY: all deps configure build run test bench clean

all: build

deps:
	@bash scripts/install-deps

configure: deps
	@cmake --preset $(PRESET) -DSURVIVAL_REQUIRE_ALL_TESTS=ON \
		-DSURVIVAL_SKIP_TESTS="$(skipped)" >/dev/null

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS)

run: build
	./$(BUILD_DIR)/bin/survival server

test: build
	ctest --preset $(PRESET) -j $(JOBS) --timeout 300 --no-tests=error $(skip_labels)

# Every benchmark in bounded time: the load test on a fixed set of bot counts, the renderer on a
# virtual display.
bench: build
	@set -e; for b in $(BUILD_DIR)/bin/bench_*; do \
		echo "== $$b"; \
		case $$b in \
			*/bench_load) timeout $(BENCH_TIMEOUT) $$b --counts 50,100 --seconds 10 ;; \
			*/bench_render) LIBGL_ALWAYS_SOFTWARE=1 timeout $(BENCH_TIMEOUT) tests/support/xvfb_run.sh $$b ;; \
			*) timeout $(BENCH_TIMEOUT) $$b ;; \
		esac; \
	done

clean:
	rm -rf build build-debug build-asan
