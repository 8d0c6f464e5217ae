// Who the engine is: the texts of the "uci" identification and of the start-up banner.
#pragma once

#include <string>

inline constexpr const char* ENGINE_NAME = "Galvorin";
inline constexpr const char* ENGINE_AUTHOR = "Quintaro";
inline constexpr const char* ENGINE_VERSION = "0.7 ZE";

// Built once before main runs; the version is left out on purpose, it belongs to "id name".
inline const std::string banner =
    std::string(ENGINE_NAME) + ", a chess engine by " + ENGINE_AUTHOR + ". ";
