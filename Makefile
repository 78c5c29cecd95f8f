# make play   installs what is missing, builds and starts the game
# make test   installs what is missing, builds and runs every test through CTest
# make install  builds and installs under PREFIX (default /usr/local; DESTDIR is honoured)
BUILD ?= build
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
ifdef CI
CMAKE_FLAGS += -DRINGSIP_WERROR=ON
endif

.PHONY: deps configure build play test install bench fuzz validate clean

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

play: build
	@$(BUILD)/ringsip $(ARGS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

# The program, its assets, the desktop entry and the icons; DESTDIR=DIR stages them for a package.
install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

validate: build
	@$(BUILD)/ringsip --validate

bench: build
	@for b in $(BUILD)/bench_*; do [ -x "$$b" ] && "$$b" --benchmark_min_time=0.2 || exit 1; done

fuzz: deps
	@CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DRINGSIP_FUZZ=ON -DRINGSIP_BUILD_SDL=OFF -DRINGSIP_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS=-Wno-unknown-warning-option >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzz_stage_parser
	@mkdir -p build-fuzz/corpus && cp assets/level/* assets/table/stage_info build-fuzz/corpus/ 2>/dev/null; \
	  build-fuzz/fuzz_stage_parser -max_total_time=60 -max_len=4096 build-fuzz/corpus

clean:
	rm -rf $(BUILD) build-fuzz
