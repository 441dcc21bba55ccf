# Orvanel: the two everyday commands are `make run` and `make test`.
BUILD ?= build
BUILD_TYPE ?= Debug
CMAKE_FLAGS ?=

.PHONY: deps configure build run test test-plain test-sanitized clean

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

# The whole suite, then again built with AddressSanitizer + UndefinedBehaviorSanitizer.
test: test-plain test-sanitized

test-plain: build
	@cd $(BUILD) && ctest --output-on-failure --no-tests=error

test-sanitized: deps
	@cmake -S . -B $(BUILD)-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVANEL_SANITIZE=ON > /dev/null
	@cmake --build $(BUILD)-asan
	@cd $(BUILD)-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure --no-tests=error -LE atspi

clean:
	@rm -rf $(BUILD) $(BUILD)-asan
