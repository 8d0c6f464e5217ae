# The engine program built from the sources alone, for hosts with make and a C++ compiler but
# without CMake or googletest, as testing frameworks such as OpenBench build an engine:
#
#   make -j EXE=<name> [CXX=<compiler>]
#
# leaves the release program at ./<name> (galvorin without EXE). Object files go to build/make
# (OBJ_DIR), which git ignores; nothing else in the tree is written.
#
# CMake stays the one build description that developers and CI use, and this file follows it
# instead of repeating it: the source folders come from GALVORIN_SUBSYSTEMS in CMakeLists.txt
# (every .cpp in them, as CMake globs them) and the compiler and linker flags from the release
# preset in CMakePresets.json. What CMake adds by itself is spelled out below: the flags of its
# Release build type, the C++ standard without extensions, and its link-time optimisation for GCC.
# tools/test.sh builds this program and checks that its bench count and its "uci" reply are those
# of the CMake release build.

EXE ?= galvorin
OBJ_DIR ?= build/make

# The value of a cache variable of the release configure preset: the lines from its name up to
# the first closing brace, which ends its cacheVariables.
release_preset = $(shell sed -n '/"name": "release",/,/}/ s/^ *"$(1)": "\(.*\)",\{0,1\}$$/\1/p' CMakePresets.json)

PRESET_CXXFLAGS := $(call release_preset,CMAKE_CXX_FLAGS)
PRESET_LDFLAGS := $(call release_preset,CMAKE_EXE_LINKER_FLAGS)
SUBSYSTEMS := $(shell sed -n 's/^set(GALVORIN_SUBSYSTEMS \(.*\))$$/\1/p' CMakeLists.txt)

ifeq ($(PRESET_CXXFLAGS),)
$(error no CMAKE_CXX_FLAGS found in the release preset of CMakePresets.json)
endif
ifeq ($(SUBSYSTEMS),)
$(error no GALVORIN_SUBSYSTEMS found in CMakeLists.txt)
endif

# Release build type: -O3 -DNDEBUG. GALVORIN_LTO: -flto=auto -fno-fat-lto-objects, which with GCC
# runs the link-time code generation on make's job slots. Warnings are shown but do not stop the
# build as they do in CMake's: a worker's compiler may warn where ours does not, and it must still
# be able to test the engine. -pthread lets an older C library link the threads; -lfathom is the
# Syzygy probing library that CMake finds as a system library (Debian's libfathom-dev).
LTO_FLAGS := -flto=auto -fno-fat-lto-objects
COMPILE_FLAGS := -I. $(PRESET_CXXFLAGS) -O3 -DNDEBUG $(LTO_FLAGS) -Wall -Wextra -Wshadow \
                 -std=c++17 -pthread
LINK_FLAGS := $(PRESET_CXXFLAGS) -O3 -DNDEBUG $(LTO_FLAGS) $(PRESET_LDFLAGS) -pthread
LIBRARIES := -lfathom

SOURCES := $(wildcard $(addsuffix /*.cpp,$(SUBSYSTEMS)))
OBJECTS := $(SOURCES:%.cpp=$(OBJ_DIR)/%.o)
FLAGS_STAMP := $(OBJ_DIR)/flags

.PHONY: all clean FORCE
all: $(EXE)

# The link is marked as a sub-make (+) so that GCC's -flto=auto sees make's job slots; it runs
# even under make -n.
$(EXE): $(OBJECTS)
	@mkdir -p $(@D)
	+$(CXX) $(LINK_FLAGS) $(OBJECTS) $(LIBRARIES) -o $@

$(OBJ_DIR)/%.o: %.cpp $(FLAGS_STAMP)
	@mkdir -p $(@D)
	$(CXX) $(COMPILE_FLAGS) -MMD -MP -c $< -o $@

# Holds the compiler and flags the objects were built with and changes only when they do, so a
# call with another CXX rebuilds everything and a repeated call rebuilds nothing.
$(FLAGS_STAMP): FORCE
	@mkdir -p $(@D)
	@echo '$(CXX) $(COMPILE_FLAGS)' | cmp -s - $@ || echo '$(CXX) $(COMPILE_FLAGS)' > $@

clean:
	rm -rf $(OBJ_DIR) $(EXE)

-include $(OBJECTS:.o=.d)
