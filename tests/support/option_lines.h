// The option lines of the "uci" reply, in their order, as the tests of the options table and of
// the program's identification both expect them.
#pragma once

#include <string>
#include <vector>

inline std::vector<std::string> expectedOptionLines(int threadsDefault) {
    return {
        "option name Hash type spin default 128 min 1 max 4096",
        "option name Threads type spin default " + std::to_string(threadsDefault) + " min 1 max 8",
        "option name Ponder type check default true",
        "option name Clear Hash type button ",
        "option name MultiPV type spin default 1 min 1 max 64",
        "option name Move Overhead type spin default 0 min 0 max 5000",
        "option name UCI_Chess960 type check default false",
        "option name UCI_LimitStrength type check default false",
        "option name UCI_Elo type spin default 1350 min 1350 max 2000",
        "option name Skill Level type spin default 20 min 0 max 20",
        "option name UCI_ShowWDL type check default false",
        "option name SyzygyPath type string default <empty>",
        "option name SyzygyProbeDepth type spin default 1 min 1 max 100",
        "option name Syzygy50MoveRule type check default true",
        "option name SyzygyProbeLimit type spin default 7 min 0 max 7",
    };
}
