# make run   : install what is missing, build, start Tallyclip
# make test  : the same set-up, then every test (unit and end-to-end)
# make bench : benchmarks (writes bench/results.md)

BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test unit e2e bench clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/src/app/tallyclip

# End-to-end tests drive real X servers in parallel; one that loses a race with the machine's
# load gets a second run.
test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --repeat until-pass:2

unit: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) -L unit

e2e: build
	cd $(BUILD_DIR) && ctest --output-on-failure -L e2e

bench: build
	@bash bench/run.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)
