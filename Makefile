# `make run` and `make test`, which install what is missing first; `make install` and `make uninstall`.
BUILD  ?= build
JOBS   ?= $(shell nproc)
# Where `make install` puts the game: for the user who runs it, under ~/.local; run by root (sudo),
# for every user of the machine, under SYSTEM_PREFIX. `make uninstall` takes the same PREFIX.
SYSTEM_PREFIX ?= /usr/local
PREFIX ?= $(if $(filter 0,$(shell id -u)),$(SYSTEM_PREFIX),$(HOME)/.local)

# What writes into the build folder runs as the clone's owner: run by root (sudo) in an ordinary
# user's clone, the build stays that user's (scripts/as-owner.sh). Only the Debian packages are
# installed as root, and the files of `make install` under PREFIX written by root.
AS_OWNER = scripts/as-owner.sh $(BUILD)

# Checks made as a target's recipe is expanded, before any of it runs: a failing one stops make
# with the line it printed, and nothing is built or installed. A build folder that holds files
# its builder cannot write; a PREFIX that names no folder of its own (scripts/prefix.sh).
stop_unless_done = $(if $(filter 0,$(.SHELLSTATUS)),,$(error $1))
check_build = $(call stop_unless_done,$(shell $(AS_OWNER) 2>&1))
check_prefix = $(call stop_unless_done,$(shell scripts/prefix.sh $1 $(quoted_prefix) 2>&1 >/dev/null))
quoted_prefix = '$(subst ','\'',$(PREFIX))'

.PHONY: run test test-sanitize build bench clean install uninstall

# The game and its plug-in alone: running needs none of the test tools.
run:
	@: $(check_build)
	@scripts/deps.sh run
	@$(AS_OWNER) cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORRIL_TESTS=OFF >/dev/null
	@$(AS_OWNER) cmake --build $(BUILD) -j $(JOBS) --target quorril Bonjour
	@$(AS_OWNER) $(BUILD)/quorril

# The game, its plug-in and its icons, built as for `make run` (a build folder made by `make test`
# is used as it is), installed under PREFIX with its desktop entry (desktop/). The install writes
# nothing into the build folder (it runs the desktop folder's install script alone: `cmake
# --install` would leave CMake's own list there). The folders it makes are open to every user
# whatever the umask (sudo keeps a private one of the user's), as CMake makes the files.
install:
	@: $(call check_prefix,install) $(check_build)
	@scripts/deps.sh run
	@test -f $(BUILD)/CMakeCache.txt || $(AS_OWNER) cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORRIL_TESTS=OFF >/dev/null
	@$(AS_OWNER) cmake --build $(BUILD) -j $(JOBS) --target quorril Bonjour
	@umask 022 && prefix=$$(scripts/prefix.sh install $(quoted_prefix)) && cmake -DCMAKE_INSTALL_PREFIX="$$prefix" -P $(BUILD)/desktop/cmake_install.cmake

# What `make install` put under PREFIX, by the list it left there.
uninstall:
	@: $(call check_prefix,uninstall)
	@prefix=$$(scripts/prefix.sh uninstall $(quoted_prefix)) && scripts/uninstall.sh "$$prefix"

# Everything, the tests and the benchmarks included.
build:
	@: $(check_build)
	@scripts/deps.sh test
	@$(AS_OWNER) cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORRIL_TESTS=ON >/dev/null
	@$(AS_OWNER) cmake --build $(BUILD) -j $(JOBS)

test: build
	@$(AS_OWNER) scripts/run-tests.sh $(BUILD)

# The suite under AddressSanitizer and UndefinedBehaviorSanitizer, in a build folder of its own.
test-sanitize:
	@: $(check_build)
	@scripts/deps.sh test
	@$(AS_OWNER) cmake -S . -B $(BUILD)/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORRIL_TESTS=ON -DQUORRIL_SANITIZE=ON >/dev/null
	@$(AS_OWNER) cmake --build $(BUILD)/sanitize -j $(JOBS)
	@$(AS_OWNER) scripts/run-tests.sh $(BUILD)/sanitize

bench: build
	@$(AS_OWNER) scripts/run-bench.sh $(BUILD)

clean:
	@: $(check_build)
	@$(AS_OWNER) rm -rf $(BUILD)
