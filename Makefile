# The engine program built from the sources alone, for hosts with make and a C++ compiler but
# without CMake or googletest, as testing frameworks such as OpenBench build an engine:
#
#   make -j EXE=<name> [CXX=<compiler>]
#
# leaves the release program at ./<name> (galvorin without EXE), built as the release preset builds
# it. "make -j profiled EXE=<name>" (or PGO=yes) optimises it with the profile of a training run,
# as CMake's GALVORIN_PGO does: an instrumented copy of the program is built first and runs the
# benchmark's searches and a perft, and the program is then compiled with the counts of that run.
# It needs GCC 11 or newer, which can take the profile from another folder. It is not the default:
# the profiled program searched about 5 % fewer nodes per second. Object files and the profile go
# to build/make (OBJ_DIR), which git ignores; nothing else in the tree is written.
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
COMPILE_FLAGS := -I$(CURDIR) $(PRESET_CXXFLAGS) -O3 -DNDEBUG $(LTO_FLAGS) -Wall -Wextra -Wshadow \
                 -std=c++17 -pthread
LINK_FLAGS := $(PRESET_CXXFLAGS) -O3 -DNDEBUG $(LTO_FLAGS) $(PRESET_LDFLAGS) -pthread
LIBRARIES := -lfathom

# The benchmark program's own main is not part of the engine.
SOURCES := $(filter-out bench/bench.cpp,$(wildcard $(addsuffix /*.cpp,$(SUBSYSTEMS))))

# Each build keeps its objects in a folder of its own. GCC names the counts of an object after the
# object's path below -fprofile-prefix-path, which is the same in the training folder and in the
# profiled one, so the profiled compile finds the counts of its own source file.
TRAINING_DIR := $(OBJ_DIR)/training
PROFILED_DIR := $(OBJ_DIR)/profiled
PLAIN_DIR := $(OBJ_DIR)/plain
PROFILE_DIR := $(OBJ_DIR)/profile
TRAINED := $(PROFILE_DIR)/trained
GENERATE_FLAGS := -fprofile-generate=$(abspath $(PROFILE_DIR)) \
                  -fprofile-prefix-path=$(abspath $(TRAINING_DIR)) -fprofile-update=single
USE_FLAGS := -fprofile-use=$(abspath $(PROFILE_DIR)) \
             -fprofile-prefix-path=$(abspath $(PROFILED_DIR)) -Wno-missing-profile
PROFILE_SUPPORTED := $(shell $(CXX) -fprofile-prefix-path=/ -E -x c++ /dev/null >/dev/null 2>&1 && echo yes)
# A perft from the start position besides the searches of "bench", so that the counts cover the
# counting of moves too.
TRAINING_PERFT := perft 5

# PGO=yes, which "make profiled" passes, links the program from objects compiled with the profile.
PGO ?= no
ifeq ($(PGO),yes)
ifneq ($(PROFILE_SUPPORTED),yes)
$(error PGO=yes needs a compiler that takes -fprofile-prefix-path (GCC 11 or newer))
endif
LINKED_DIR := $(PROFILED_DIR)
LINKED_FLAGS := $(USE_FLAGS)
else
LINKED_DIR := $(PLAIN_DIR)
LINKED_FLAGS :=
endif
# Names the folder the program was last linked from, so that switching between the profiled and
# the plain build links again even when the other build's objects are older than the program.
LINKED_STAMP := $(OBJ_DIR)/linked

.PHONY: all profiled clean FORCE
all: $(EXE)

profiled:
	+$(MAKE) PGO=yes

objects_in = $(SOURCES:%.cpp=$(1)/%.o)

# The link is marked as a sub-make (+) so that GCC's -flto=auto sees make's job slots; it runs
# even under make -n.
$(EXE): $(call objects_in,$(LINKED_DIR)) $(LINKED_STAMP)
	@mkdir -p $(@D)
	+$(CXX) $(LINK_FLAGS) $(LINKED_FLAGS) $(filter %.o,$^) $(LIBRARIES) -o $@

$(LINKED_STAMP): FORCE
	@mkdir -p $(@D)
	@echo '$(LINKED_DIR)' | cmp -s - $@ || echo '$(LINKED_DIR)' > $@

$(TRAINING_DIR)/galvorin: $(call objects_in,$(TRAINING_DIR))
	+$(CXX) $(LINK_FLAGS) $(GENERATE_FLAGS) $^ $(LIBRARIES) -o $@

# Counts of an earlier run would add to the new ones, so the profile folder starts empty.
$(TRAINED): $(TRAINING_DIR)/galvorin
	rm -rf $(PROFILE_DIR)
	$< bench >/dev/null
	echo '$(TRAINING_PERFT)' | $< >/dev/null
	touch $@

# The object rules of one build folder ($(1)), compiled with the extra flags $(2) and after the
# prerequisites $(3). The compiler runs in the folder and writes each object by its path below it:
# GCC takes the prefix off only an object path it is given relative. The folder's flags file holds
# the compiler and flags its objects were built with and changes only when they do, so a call with
# another CXX rebuilds everything and a repeated call rebuilds nothing.
define object_rules
$(1)/%.o: %.cpp $(1)/flags $(3)
	@mkdir -p $$(@D)
	cd $(1) && $$(CXX) $$(COMPILE_FLAGS) $(2) -MMD -MP -MT $$@ -MF $$*.d -c $$(CURDIR)/$$< -o $$*.o

$(1)/flags: FORCE
	@mkdir -p $$(@D)
	@echo '$$(CXX) $$(COMPILE_FLAGS) $(2)' | cmp -s - $$@ || echo '$$(CXX) $$(COMPILE_FLAGS) $(2)' > $$@
endef

$(eval $(call object_rules,$(TRAINING_DIR),$(GENERATE_FLAGS),))
$(eval $(call object_rules,$(PROFILED_DIR),$(USE_FLAGS),$(TRAINED)))
$(eval $(call object_rules,$(PLAIN_DIR),,))

clean:
	rm -rf $(OBJ_DIR) $(EXE)

-include $(patsubst %.o,%.d,$(foreach dir,$(TRAINING_DIR) $(PROFILED_DIR) $(PLAIN_DIR),$(call objects_in,$(dir))))
