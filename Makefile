# make play   installs what is missing, builds and starts the game
# make test   installs what is missing, builds and runs every test through CTest
# make install  builds and installs under PREFIX (default /usr/local; DESTDIR is honoured)
# make web-node  the game's logic as WebAssembly for Node: $(WEB_BUILD)/ringsip-node.js
# make web     the game in a browser page: the folder $(WEB_SITE), ready to serve
# make web-serve  builds it and serves it on 127.0.0.1:$(WEB_PORT)
# make soak   the kill tests with 1,000 random kills and the demo over 10,000 stages in one process
# make sanitize  the suite, the demo and short fuzz runs in a clang build with ASan and UBSan
# make fuzz   every fuzz target for FUZZ_TIME seconds (default 60) on its corpus
BUILD ?= build
PREFIX ?= /usr/local
WEB_BUILD ?= build-web
WEB_SITE ?= $(WEB_BUILD)/site
WEB_PORT ?= 8642
SAN_BUILD ?= build-san
FUZZ_TIME ?= 60
WEB_SQLITE ?= $(or $(RINGSIP_WEB_DEPS),$(HOME)/.cache/ringsip-web)/sqlite3
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
ifdef CI
CMAKE_FLAGS += -DRINGSIP_WERROR=ON
endif

.PHONY: deps configure build play test install bench fuzz validate clean web-node web web-serve web-bench soak sanitize sanitize-build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_FLAGS) -DRINGSIP_WEB_NODE_JS=$(abspath $(WEB_BUILD))/ringsip-node.js -DRINGSIP_WEB_SITE=$(abspath $(WEB_SITE)) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

play: build
	@$(BUILD)/ringsip $(ARGS)

# Without emscripten (or SQLite's sources for it) there is no Node build, and the comparison test
# says so and skips.
web-node: deps
	@if ! command -v emcmake >/dev/null 2>&1; then \
	  echo "web-node: emscripten is not installed: no Node build"; \
	elif [ ! -f "$(WEB_SQLITE)/sqlite3.c" ]; then \
	  echo "web-node: SQLite's sources are not in $(WEB_SQLITE): no Node build"; \
	else \
	  emcmake cmake -S . -B $(WEB_BUILD) -G Ninja -DRINGSIP_WEB=ON -DCMAKE_BUILD_TYPE=Release \
	    -DRINGSIP_WEB_SQLITE_DIR=$(WEB_SQLITE) $(CMAKE_FLAGS) >/dev/null && \
	  NODE_PATH=$${NODE_PATH:-/usr/share/nodejs:/usr/lib/nodejs} cmake --build $(WEB_BUILD) -j $(JOBS); \
	fi

# The browser game in one folder (the desktop program draws its loading picture); without
# emscripten it says so in one line and builds nothing.
web: build
	@if ! command -v emcmake >/dev/null 2>&1; then \
	  echo "web: emscripten is not installed: no browser build"; \
	elif [ ! -f "$(WEB_SQLITE)/sqlite3.c" ]; then \
	  echo "web: SQLite's sources are not in $(WEB_SQLITE): no browser build"; \
	else \
	  emcmake cmake -S . -B $(WEB_BUILD) -G Ninja -DRINGSIP_WEB=ON -DCMAKE_BUILD_TYPE=Release \
	    -DRINGSIP_WEB_SQLITE_DIR=$(WEB_SQLITE) $(CMAKE_FLAGS) >/dev/null && \
	  NODE_PATH=$${NODE_PATH:-/usr/share/nodejs:/usr/lib/nodejs} cmake --build $(WEB_BUILD) -j $(JOBS) --target ringsip-web && \
	  scripts/web-site $(WEB_BUILD) $(WEB_SITE) $(abspath $(BUILD))/ringsip; \
	fi

web-serve: web
	@if [ -f "$(WEB_SITE)/index.html" ]; then scripts/web-serve $(WEB_SITE) $(WEB_PORT); fi

test: build web-node web sanitize
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

# One clang build for the sanitizers and the fuzz targets (no benchmarks, -O1, line tables only);
# every report fails the run, leaks included, with third-party leaks named in tests/sanitizer.supp.
SAN_ENV = ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions=$(abspath tests/sanitizer.supp):print_suppressions=0

sanitize-build: deps
	@cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Sanitize \
	  -DCMAKE_CXX_FLAGS_SANITIZE="-O1 -gline-tables-only" -DRINGSIP_SANITIZE=ON -DRINGSIP_FUZZ=ON \
	  -DRINGSIP_BUILD_BENCH=OFF -DRINGSIP_WEB_NODE_JS=$(abspath $(WEB_BUILD))/ringsip-node.js $(CMAKE_FLAGS) >/dev/null
	@$(SAN_ENV) cmake --build $(SAN_BUILD) -j $(JOBS)

# The Node build's tests, the installed-program check and the stage generator's check of the
# shipped stages (a tool's search, over two minutes with the sanitizers) run in the plain build.
sanitize: sanitize-build
	@cd $(SAN_BUILD) && $(SAN_ENV) ctest --output-on-failure -j $(JOBS) --timeout 900 \
	  -E '^(web_node_|install_|stagegen_assets_match_curve$$)'

# The program, its assets, the desktop entry and the icons; DESTDIR=DIR stages them for a package.
install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

validate: build
	@$(BUILD)/ringsip --validate

bench: build
	@for b in $(BUILD)/bench_*; do [ -x "$$b" ] && "$$b" --benchmark_min_time=0.2 || exit 1; done

# The browser's budgets side by side in one run (the site from make web): the download, the start
# against a floor page, the play frame against the desktop's, and ten minutes of the demo's heap.
web-bench: build web
	@node scripts/web-bench $(WEB_SITE) --native-bench $(BUILD)/bench_sdl_render

# What a long run finds goes to $(SAN_BUILD)/fuzz-found/NAME; a crash is written there as
# crash-*: keep it in fuzz/corpus/NAME as a case the short runs repeat.
fuzz: sanitize-build
	@for t in $(SAN_BUILD)/fuzz_*; do \
	  n=$$(basename $$t); c=$${n#fuzz_}; mkdir -p $(SAN_BUILD)/fuzz-found/$$c; \
	  echo "fuzz: $$c for $(FUZZ_TIME) s"; \
	  $(SAN_ENV) $$t -max_total_time=$(FUZZ_TIME) -timeout=25 -print_final_stats=1 \
	    -artifact_prefix=$(SAN_BUILD)/fuzz-found/$$c/ $(SAN_BUILD)/fuzz-found/$$c fuzz/corpus/$$c \
	    > $(SAN_BUILD)/fuzz-found/$$c.log 2>&1; rc=$$?; \
	  grep -E '^stat::(number_of_executed_units|peak_rss_mb)' $(SAN_BUILD)/fuzz-found/$$c.log; \
	  [ $$rc -eq 0 ] || { tail -n 40 $(SAN_BUILD)/fuzz-found/$$c.log; exit 1; }; \
	done

# The long forms of the reliability runs: the kill tests with 1,000 random kills of the demo, and
# the demo over 10,000 stages in one process from a save whose best score is past 2^25.
soak: build
	@tests/kill/run.sh $(BUILD) 1000
	@rm -rf $(BUILD)/soak && mkdir -p $(BUILD)/soak && \
	  $(BUILD)/tools/savegen $(BUILD)/soak/prefs.db --score 33554440 --started 2024-05-31T12:00:00 2>/dev/null
	@$(BUILD)/tools/soak --prefs $(BUILD)/soak/prefs.db --stages 10000

clean:
	rm -rf $(BUILD) build-fuzz $(SAN_BUILD) $(WEB_BUILD)
