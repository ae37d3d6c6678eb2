# make run   : install what is missing, build the app, start Tallyclip
# make test  : install the test tooling too, build everything, run every test (unit and end-to-end)
# make bench : benchmarks (writes bench/results.md)

BUILD_DIR ?= build
JOBS ?= $(shell nproc)
# CI treats a compiler warning as an error.
WERROR := $(if $(CI),ON,OFF)
CMAKE_CONFIGURE = cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	-DTALLYCLIP_WARNINGS_AS_ERRORS=$(WERROR)

.PHONY: all app build run test unit e2e bench clean

all: build

# Only what running needs: the app.
app:
	@bash scripts/install-deps.sh run
	@$(CMAKE_CONFIGURE) -DTALLYCLIP_BUILD_TESTS=OFF -DTALLYCLIP_BUILD_BENCH=OFF >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target tallyclip

# Everything: the app, the tests with their tools and the benchmarks.
build:
	@bash scripts/install-deps.sh test
	@$(CMAKE_CONFIGURE) -DTALLYCLIP_BUILD_TESTS=ON -DTALLYCLIP_BUILD_BENCH=ON >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: app
	$(BUILD_DIR)/src/app/tallyclip

# End-to-end tests drive real X servers in parallel; each waits on conditions, so a failure is
# a failure, with no second run.
test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

unit: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) -L unit

e2e: build
	cd $(BUILD_DIR) && ctest --output-on-failure -L e2e

bench: build
	@bash bench/run.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)
