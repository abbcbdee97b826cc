# The front door: each target installs the packages it needs that are missing, configures, builds, then does
# its job. scripts/setup-deps.sh holds the groups of packages: run (build and play), web (the page), test (the
# rest of what the suite uses; it comes with the other two).
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# The flags reach cmake through the environment and are split at spaces only, so a list such as
# -DQUARVEL_SANITIZE=address;undefined arrives whole instead of ending the shell command at its ';'.
export CMAKE_FLAGS
SANITIZE_BUILD ?= $(BUILD)-sanitize
WEB_BUILD ?= $(BUILD)-web

.PHONY: all setup configure build run run-java test test-sanitize bench lab fuzz soak package clean
.PHONY: web serve-web run-web bench-web soak-web

# Installs what the named groups need and is missing. Each target calls it in its own recipe, so that
# `make run test` installs both groups.
setup-deps = @SETUP_LOG="$(BUILD)/setup-deps.log" bash scripts/setup-deps.sh $(1)
# Configures $(BUILD) with what the run group brings; the other groups only add to the build and the suite.
configure-build = @set -f; cmake -S . -B "$(BUILD)" $$CMAKE_FLAGS > /dev/null

all: build

# Every group.
setup:
	$(call setup-deps,run web test)

configure:
	$(call setup-deps,run)
	$(configure-build)

build:
	$(call setup-deps,test)
	$(configure-build)
	@cmake --build $(BUILD) -j $(JOBS)

# Builds only the game, its resources and the command server (the tests, benchmarks and fuzz replays are
# left to `make test`).
run:
	$(call setup-deps,run)
	$(configure-build)
	@bash scripts/run.sh $(BUILD) $(JOBS)

# The game inside a Java VM, through the launcher; ARGS go to it, e.g. ARGS='--headless --frames 600'.
run-java: build
	@$(BUILD)/quarvel-java $(ARGS)

# Prints what it builds and ctest's summary; the whole output goes to $(BUILD)/test.log.
test:
	$(call setup-deps,test)
	$(configure-build)
	@bash scripts/test.sh "$(BUILD)" "$(JOBS)" "make test"

# The whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer in a folder of its own: any
# report fails its test, leaks included. Only the GL driver's own leaks are suppressed (scripts/sanitize/).
test-sanitize:
	$(call setup-deps,test)
	@bash scripts/test-sanitize.sh "$(SANITIZE_BUILD)" "$(JOBS)"

bench: build
	@bash scripts/bench.sh $(BUILD)

# The level lab's table for SEEDS games per strength (default 1000), and its chart in the build tree.
lab: build
	@mkdir -p $(BUILD)/lab
	@$(BUILD)/tools/quarvel-lab --seeds $${SEEDS:-1000} --chart $(BUILD)/lab/levels.png
	@echo "chart: $(BUILD)/lab/levels.png"

# Kills autoplay games at random moments, QUARVEL_KILLS times (default 120), and checks the store all along.
soak: build
	@QUARVEL_KILLS=$${QUARVEL_KILLS:-120} $(BUILD)/tests/e2e_tests --gtest_filter='KilledGame.*'

# The Debian packages of the game and of the command server, quarvel_VERSION_ARCH.deb and
# quarvel-server_VERSION_ARCH.deb in the build folder (CPack, packaging/).
package: build
	@cmake --build $(BUILD) --target package

fuzz:
	$(call setup-deps,test)
	@bash scripts/fuzz.sh $(BUILD)-fuzz

# The game in a web page (Emscripten) in $(WEB_BUILD)/; serve-web serves it on loopback (PORT, default 8080)
# and carries its commands to a command server already running (SERVE_ARGS, default
# '--server 127.0.0.1 --server-ports 2005,2007'); run-web builds it and plays it online, with the command
# server started beside it.
web:
	$(call setup-deps,web)
	$(configure-build)
	@bash scripts/web.sh build "$(BUILD)" "$(WEB_BUILD)" "$(JOBS)"

serve-web:
	@node web/serve.js "$(WEB_BUILD)" $${PORT:-8080} $(SERVE_ARGS)

run-web:
	$(call setup-deps,run web)
	$(configure-build)
	@bash scripts/web.sh run "$(BUILD)" "$(WEB_BUILD)" "$(JOBS)" $${PORT:-8080}

# The page's download, start and frame cost, against the native headless host (Chromium comes with the test
# group).
bench-web:
	$(call setup-deps,test)
	$(configure-build)
	@bash scripts/web.sh bench "$(BUILD)" "$(WEB_BUILD)" "$(JOBS)"

# The page's memory over QUARVEL_SOAK_MINUTES minutes of play (default 30): heap in use and JavaScript heap
# (Chromium comes with the test group).
soak-web:
	$(call setup-deps,test)
	$(configure-build)
	@bash scripts/web.sh soak "$(BUILD)" "$(WEB_BUILD)" "$(JOBS)"

clean:
	@rm -rf $(BUILD) $(BUILD)-fuzz $(SANITIZE_BUILD) $(WEB_BUILD)
