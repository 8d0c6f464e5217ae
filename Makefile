# The engine program built from the sources alone, for hosts with make and a C++ compiler but
# without CMake or googletest, as testing frameworks such as OpenBench build an engine:
#
#   make -j EXE=<name> [CXX=<compiler>]
#
# leaves the release program at ./<name> (galvorin without EXE). Object files go to build/make
# (OBJ_DIR) and the probing library's source package to build/fathom (FATHOM_SOURCE), both of
# which git ignores; nothing else in the tree is written. tools/test.sh builds this
# program and checks that its bench count and its "uci" reply are those of the CMake release build.

EXE ?= galvorin
OBJ_DIR ?= build/make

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

# The release preset's build: the population-count instruction, position-dependent code and
# link-time optimisation, which with -flto=auto runs on make's job slots. Warnings are shown but do
# not stop the build as they do in CMake's: a worker's compiler may warn where ours does not, and it
# must still be able to test the engine.
ARCH_FLAGS ?= -mpopcnt
OPTIMISE := -O3 -DNDEBUG $(ARCH_FLAGS) -fno-pie -flto=auto -fno-fat-lto-objects
COMPILE_FLAGS := -I$(CURDIR) -isystem $(FATHOM_SOURCE)/src -std=c++20 -pthread -Wall -Wextra \
                 -Wshadow $(OPTIMISE)
LINK_FLAGS := $(OPTIMISE) -no-pie -pthread

.PHONY: all clean FORCE
all: $(EXE)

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
	$(CXX) $(COMPILE_FLAGS) -x c++ -w -c $< -o $@

$(FATHOM_PROBE):
	bash tools/fathom_source.sh $(FATHOM_SOURCE)

$(OBJ_DIR)/flags: FORCE
	@mkdir -p $(@D)
	@echo '$(CXX) $(COMPILE_FLAGS) $(LINK_FLAGS)' | cmp -s - $@ || echo '$(CXX) $(COMPILE_FLAGS) $(LINK_FLAGS)' > $@

clean:
	rm -rf $(OBJ_DIR) $(EXE)

-include $(OBJECTS:%.o=%.d)
