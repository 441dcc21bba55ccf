# Orvanel: the two everyday commands are `make run` and `make test`.
BUILD ?= build
BUILD_TYPE ?= Debug
CMAKE_FLAGS ?=

.PHONY: deps deps-run configure build release run deb test test-plain test-sanitized test-deb fuzz soak bench clean
FUZZ_SECONDS ?= 60
SOAK_MINUTES ?= 10

# Every package: running, building, tests.
deps:
	@bash tools/install-deps.sh

# Only what running and building the app need.
deps-run:
	@bash tools/install-deps.sh run build

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS) > /dev/null

build: configure
	@cmake --build $(BUILD)

# The optimised build without the test suite, in its own folder: what `make run`, `make deb` and
# `make bench` use.
release: deps-run
	@cmake -S . -B $(BUILD)-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANEL_BUILD_TESTS=OFF > /dev/null
	@cmake --build $(BUILD)-release

run: release
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ] && [ -z "$$QT_QPA_PLATFORM" ]; then \
	  echo "Orvanel needs a graphical display, and none was found (DISPLAY is not set)."; \
	  echo "Run it from a desktop session, or on a virtual display:"; \
	  echo "  xvfb-run -a -s '-screen 0 1280x800x24' make run"; \
	  exit 1; \
	fi
	@$(BUILD)-release/bin/orvanel

# The Debian package orvanel_VERSION_ARCH.deb, made by CPack from the install rules, copied here.
deb: release
	@rm -f $(BUILD)-release/package/orvanel_*.deb
	@cmake --build $(BUILD)-release --target package > $(BUILD)-release/package.log 2>&1 || { cat $(BUILD)-release/package.log; exit 1; }
	@cp $(BUILD)-release/package/orvanel_*.deb .
	@ls $(BUILD)-release/package/ | grep '\.deb$$'

# Installs the package with apt, starts the installed app on a virtual display, removes it.
# Needs root (or sudo); screenshots go to $(BUILD)-release/package/test/.
test-deb: deps deb
	@bash tests/install/package.sh $(BUILD)-release/package/orvanel_*.deb $(BUILD)-release/package/test

# The whole suite, then again built with AddressSanitizer + UndefinedBehaviorSanitizer.
# intercept_tls_get_addr=0: GCC 12's sanitizer guesses where a dlopened library's thread-local block
# starts from a header glibc 2.19 kept in front of it; glibc 2.36 keeps none, so whenever such a block
# happens to start 16 bytes into a page the guess is garbage, and LeakSanitizer's scan at exit
# crashes on it ("Tracer caught signal 11"; "DTLS ... at 0x00000000e1db-0x00080000f2dd" with
# log_threads=1). Without the interception those blocks are not scanned as roots: that can only
# report more leaks, never hide one.
test: test-plain test-sanitized

test-plain: build
	@cd $(BUILD) && ctest --output-on-failure --no-tests=error

test-sanitized: deps
	@cmake -S . -B $(BUILD)-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVANEL_SANITIZE=ON > /dev/null
	@cmake --build $(BUILD)-asan
	@cd $(BUILD)-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan-suppressions.txt \
	  bash $(CURDIR)/tools/run-sanitized-tests.sh --output-on-failure --no-tests=error -LE atspi

# Each libFuzzer target for FUZZ_SECONDS, from the seed corpus; new inputs go to fuzz/out/.
fuzz: deps
	@CC=clang-14 CXX=clang++-14 cmake -S . -B $(BUILD)-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANEL_FUZZ=ON > /dev/null
	@cmake --build $(BUILD)-fuzz
	@for t in catalogue assetpath boardset datauri zipentryname setupfile svgpicture frequentwords; do \
	  mkdir -p fuzz/out/$$t; \
	  echo "== $${t}_fuzz for $(FUZZ_SECONDS) s"; \
	  dict=; [ -f fuzz/$$t.dict ] && dict=-dict=fuzz/$$t.dict; \
	  UBSAN_OPTIONS=halt_on_error=1 $(BUILD)-fuzz/bin/$${t}_fuzz $$dict -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 -artifact_prefix=fuzz/out/$$t/ \
	    fuzz/out/$$t fuzz/corpus/$$t 2>&1 | grep -E "stat::number_of_executed_units|stat::peak_rss|ERROR|SUMMARY|crash-|timeout-" || true; \
	done

# The real app on a virtual display for SOAK_MINUTES with random taps; memory over time.
soak: build
	@bash tools/soak.sh $(SOAK_MINUTES) $(BUILD)/bin/orvanel

# Start-up, boards, speech, idle CPU and memory of a Release build, on the offscreen platform:
# one table, also written to bench/results/latest.json. BENCH_IDLE_SECONDS=10 for a quick run.
bench: deps release
	@cmake --build $(BUILD)-release --target orvanel_bench
	@QT_QPA_PLATFORM=offscreen $(BUILD)-release/bin/orvanel_bench --json bench/results/latest.json

clean:
	@rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-fuzz $(BUILD)-release
	@rm -f orvanel_*.deb

# Windows, cross-built on Debian and checked under Wine (README, "Windows"). The first run builds
# Qt for Windows once into ~/.cache/orvanel (about half an hour on two idle cores).
.PHONY: windows test-windows windows-deps windows-libraries
windows:
	@bash tools/windows/build.sh

# The Windows test programs under Wine, then the installer and the installed app (smoke test).
test-windows: windows
	@bash tools/windows/test.sh

# Only the packages of the Windows build, and only the libraries it builds once into the cache (Qt
# and libzip for Windows): make windows does both itself; CI starts the long one early.
windows-deps:
	@bash tools/install-deps.sh windows

windows-libraries: windows-deps
	@bash tools/windows/build-qt.sh | tail -n 1
	@bash tools/windows/build-libzip.sh | tail -n 1
