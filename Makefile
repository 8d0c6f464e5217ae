# The engine program built from the sources alone, for hosts with make and a C++ compiler but
# without CMake or googletest, as testing frameworks such as OpenBench build an engine:
#
#   make -j EXE=<name> [CXX=<compiler>] [TARGET=<target>]
#
# leaves the release program at ./<name> (galvorin without EXE, galvorin.exe for Windows). Object files go to build/make
# (OBJ_DIR) and the probing library's source package to build/fathom (FATHOM_SOURCE), both of
# which git ignores; nothing else in the tree is written. tools/test.sh builds this
# program and checks that its bench count and its "uci" reply are those of the CMake release build.

# The system and processor the program is for, each built as its CMake preset builds it:
#   linux-x86-64    the host's compiler (CXX), with the population-count instruction
#   generic         the host's compiler for any 64-bit processor: no instruction set flags
#   windows-x86-64  Debian's mingw-w64 in its POSIX thread model, everything linked in, the
#                   threads' stacks as large as Linux's (see cmake/windows-x86-64.cmake), the
#                   probing library without the RPC headers of windows.h (see CMakeLists.txt)
#   linux-aarch64   Debian's clang with the arm64-cross libraries and lld, linked static
# "make -j windows-x86-64" (linux-aarch64, generic) says the same as TARGET=windows-x86-64. A CXX
# on the command line replaces the target's compiler.
TARGET ?= linux-x86-64
TARGETS := linux-x86-64 generic windows-x86-64 linux-aarch64
ARCH_FLAGS ?= -mpopcnt
PIE_FLAGS := -fno-pie
PIE_LINK_FLAGS := -no-pie
LTO_FLAGS := -flto=auto -fno-fat-lto-objects
STATIC_FLAGS :=
FATHOM_FLAGS :=
ifeq ($(TARGET),generic)
ARCH_FLAGS :=
else ifeq ($(TARGET),windows-x86-64)
CXX := x86_64-w64-mingw32-g++-posix
STATIC_FLAGS := -static -Wl,--stack,8388608
FATHOM_FLAGS := -DWIN32_LEAN_AND_MEAN
EXE ?= galvorin.exe
else ifeq ($(TARGET),linux-aarch64)
CXX := clang++ --target=aarch64-linux-gnu
ARCH_FLAGS :=
PIE_LINK_FLAGS :=
LTO_FLAGS := -flto
STATIC_FLAGS := -static -fuse-ld=lld
else ifneq ($(TARGET),linux-x86-64)
$(error TARGET is one of $(TARGETS))
endif

EXE ?= galvorin
OBJ_DIR ?= build/make/$(TARGET)

# The engine's folders are those CMakeLists.txt lists, so that a folder added there is built here.
SUBSYSTEMS := $(shell sed -n 's/^set(GALVORIN_SUBSYSTEMS \(.*\))$$/\1/p' CMakeLists.txt)
ifeq ($(SUBSYSTEMS),)
$(error no GALVORIN_SUBSYSTEMS found in CMakeLists.txt)
endif
# The benchmark program's own main is not part of the engine, and the stand-in for the tables of
# builds without the probing library is not part of this one.
SOURCES := $(filter-out bench/bench.cpp tablebase/tablebase_absent.cpp,\
                        $(wildcard $(addsuffix /*.cpp,$(SUBSYSTEMS))))
OBJECTS := $(SOURCES:%.cpp=$(OBJ_DIR)/%.o)

# The Syzygy probing library is compiled from Debian's source package as CMake compiles it: its
# probe code as C++ with the engine's flags (its own warnings left unshown), an object beside the
# engine's. tools/fathom_source.sh fetches the package into FATHOM_SOURCE when it is missing.
FATHOM_SOURCE ?= build/fathom
FATHOM_PROBE := $(FATHOM_SOURCE)/src/tbprobe.c
FATHOM_OBJECT := $(OBJ_DIR)/fathom/tbprobe.o

# The build of the target's preset: its instruction set flags, position-dependent code and
# link-time optimisation, which with GCC's -flto=auto runs on make's job slots. Warnings are shown but do
# not stop the build as they do in CMake's: a worker's compiler may warn where ours does not, and it
# must still be able to test the engine.
OPTIMISE := -O3 -DNDEBUG $(ARCH_FLAGS) $(PIE_FLAGS) $(LTO_FLAGS)
COMPILE_FLAGS := -I$(CURDIR) -isystem $(FATHOM_SOURCE)/src -std=c++20 -pthread -Wall -Wextra \
                 -Wshadow $(OPTIMISE)
LINK_FLAGS := $(OPTIMISE) $(PIE_LINK_FLAGS) $(STATIC_FLAGS) -pthread

.PHONY: all clean FORCE $(TARGETS)
all: $(EXE)
$(TARGET): all

$(filter-out $(TARGET),$(TARGETS)):
	+$(MAKE) TARGET=$@

# The link is marked as a sub-make (+) so that GCC's -flto=auto sees make's job slots.
$(EXE): $(OBJECTS) $(FATHOM_OBJECT)
	@mkdir -p $(@D)
	+$(CXX) $(LINK_FLAGS) $^ -o $@

# The flags file holds the compiler and flags the objects were built with and changes only when
# they do, so a call with another CXX rebuilds everything and a repeated call rebuilds nothing.
$(OBJ_DIR)/%.o: %.cpp $(OBJ_DIR)/flags | $(FATHOM_PROBE)
	@mkdir -p $(@D)
	$(CXX) $(COMPILE_FLAGS) -MMD -MP -c $< -o $@

$(FATHOM_OBJECT): $(FATHOM_PROBE) $(OBJ_DIR)/flags
	@mkdir -p $(@D)
	$(CXX) $(COMPILE_FLAGS) $(FATHOM_FLAGS) -x c++ -w -c $< -o $@

$(FATHOM_PROBE):
	bash tools/fathom_source.sh $(FATHOM_SOURCE)

$(OBJ_DIR)/flags: FORCE
	@mkdir -p $(@D)
	@echo '$(CXX) $(COMPILE_FLAGS) $(LINK_FLAGS)' | cmp -s - $@ || echo '$(CXX) $(COMPILE_FLAGS) $(LINK_FLAGS)' > $@

clean:
	rm -rf $(OBJ_DIR) $(EXE)

-include $(OBJECTS:%.o=%.d)
