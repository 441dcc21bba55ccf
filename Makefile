# Orvanel: the two everyday commands are `make run` and `make test`.
BUILD ?= build
BUILD_TYPE ?= Debug
CMAKE_FLAGS ?=

.PHONY: deps configure build run test clean

deps:
	@bash tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS) > /dev/null

build: configure
	@cmake --build $(BUILD)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ] && [ -z "$$QT_QPA_PLATFORM" ]; then \
	  echo "Orvanel needs a graphical display, and none was found (DISPLAY is not set)."; \
	  echo "Run it from a desktop session, or on a virtual display:"; \
	  echo "  xvfb-run -a -s '-screen 0 1280x800x24' make run"; \
	  exit 1; \
	fi
	@$(BUILD)/bin/orvanel

test: build
	@cd $(BUILD) && ctest --output-on-failure --no-tests=error

clean:
	@rm -rf $(BUILD)
