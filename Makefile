# `make run` and `make test`, which install what is missing first; `make install` and `make uninstall`.
BUILD  ?= build
JOBS   ?= $(shell nproc)
# Where `make install` puts the game: for the user who runs it, under ~/.local; run by root (sudo),
# for every user of the machine, under SYSTEM_PREFIX. `make uninstall` takes the same PREFIX.
SYSTEM_PREFIX ?= /usr/local
PREFIX ?= $(if $(filter 0,$(shell id -u)),$(SYSTEM_PREFIX),$(HOME)/.local)

# Checks made as a target's recipe is expanded, before any of it runs: a failing one stops make
# with the line it printed, and nothing is built or installed. A PREFIX that names no folder of
# its own (scripts/prefix.sh).
stop_unless_done = $(if $(filter 0,$(.SHELLSTATUS)),,$(error $1))
check_prefix = $(call stop_unless_done,$(shell scripts/prefix.sh $1 $(quoted_prefix) 2>&1 >/dev/null))
quoted_prefix = '$(subst ','\'',$(PREFIX))'

.PHONY: run test test-sanitize build bench clean install uninstall

# The game and its plug-in alone: running needs none of the test tools.
run:
	@scripts/deps.sh run
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORRIL_TESTS=OFF >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target quorril Bonjour
	@$(BUILD)/quorril

# The game, its plug-in and its icons, built as for `make run` (a build folder made by `make test`
# is used as it is), installed under PREFIX with its desktop entry (desktop/). Run by root (sudo)
# in another user's clone, the build runs as the owner of the build folder (of the clone, before
# there is one), and the install writes nothing there (it runs the desktop folder's install
# script alone: `cmake --install` would leave CMake's own list in the build folder), so that the
# folder stays that user's, file for file. The folders it makes are open to every user whatever
# the umask (sudo keeps a private one of the user's), as CMake makes the files.
install:
	@: $(call check_prefix,install)
	@scripts/deps.sh run
	@dir=$(BUILD); [ -d "$$dir" ] || dir=.; owner=$$(stat -c %u -- "$$dir"); as=; \
	if [ "$$(id -u)" -eq 0 ] && [ "$$owner" -ne 0 ]; then \
	  groups=--clear-groups; \
	  if getent passwd "$$owner" >/dev/null; then groups=--init-groups; fi; \
	  as="setpriv --reuid=$$owner --regid=$$(stat -c %g -- "$$dir") $$groups --"; \
	fi; \
	{ test -f $(BUILD)/CMakeCache.txt || $$as cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORRIL_TESTS=OFF >/dev/null; } && \
	$$as cmake --build $(BUILD) -j $(JOBS) --target quorril Bonjour
	@umask 022 && prefix=$$(scripts/prefix.sh install $(quoted_prefix)) && cmake -DCMAKE_INSTALL_PREFIX="$$prefix" -P $(BUILD)/desktop/cmake_install.cmake

# What `make install` put under PREFIX, by the list it left there.
uninstall:
	@: $(call check_prefix,uninstall)
	@prefix=$$(scripts/prefix.sh uninstall $(quoted_prefix)) && scripts/uninstall.sh "$$prefix"

# Everything, the tests and the benchmarks included.
build:
	@scripts/deps.sh test
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORRIL_TESTS=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@scripts/run-tests.sh $(BUILD)

# The suite under AddressSanitizer and UndefinedBehaviorSanitizer, in a build folder of its own.
test-sanitize:
	@scripts/deps.sh test
	@cmake -S . -B $(BUILD)/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORRIL_TESTS=ON -DQUORRIL_SANITIZE=ON >/dev/null
	@cmake --build $(BUILD)/sanitize -j $(JOBS)
	@scripts/run-tests.sh $(BUILD)/sanitize

bench: build
	@scripts/run-bench.sh $(BUILD)

clean:
	rm -rf $(BUILD)
