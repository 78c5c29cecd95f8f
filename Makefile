# make play   installs what is missing, builds and starts the game
# make test   installs what is missing, builds and runs every test through CTest
# make install  builds and installs under PREFIX (default /usr/local; DESTDIR is honoured)
# make web-node  the game's logic as WebAssembly for Node: $(WEB_BUILD)/ringsip-node.js
# make web     the game in a browser page: the folder $(WEB_SITE), ready to serve
# make web-serve  builds it and serves it on 127.0.0.1:$(WEB_PORT)
# make soak   the kill tests with 1,000 random kills and the demo over 10,000 stages in one process
BUILD ?= build
PREFIX ?= /usr/local
WEB_BUILD ?= build-web
WEB_SITE ?= $(WEB_BUILD)/site
WEB_PORT ?= 8642
WEB_SQLITE ?= $(or $(RINGSIP_WEB_DEPS),$(HOME)/.cache/ringsip-web)/sqlite3
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
ifdef CI
CMAKE_FLAGS += -DRINGSIP_WERROR=ON
endif

.PHONY: deps configure build play test install bench fuzz validate clean web-node web web-serve web-bench soak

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

test: build web-node web
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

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

fuzz: deps
	@CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DRINGSIP_FUZZ=ON -DRINGSIP_BUILD_SDL=OFF -DRINGSIP_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS=-Wno-unknown-warning-option >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzz_stage_parser
	@mkdir -p build-fuzz/corpus && cp assets/level/* assets/table/stage_info build-fuzz/corpus/ 2>/dev/null; \
	  build-fuzz/fuzz_stage_parser -max_total_time=60 -max_len=4096 build-fuzz/corpus

# The long forms of the reliability runs: the kill tests with 1,000 random kills of the demo, and
# the demo over 10,000 stages in one process from a save whose best score is past 2^25.
soak: build
	@tests/kill/run.sh $(BUILD) 1000
	@rm -rf $(BUILD)/soak && mkdir -p $(BUILD)/soak && \
	  $(BUILD)/tools/savegen $(BUILD)/soak/prefs.db --score 33554440 --started 2024-05-31T12:00:00 2>/dev/null
	@$(BUILD)/tools/soak --prefs $(BUILD)/soak/prefs.db --stages 10000

clean:
	rm -rf $(BUILD) build-fuzz $(WEB_BUILD)
