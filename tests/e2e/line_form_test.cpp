// Hosts write their lines in more than one form: some end them with CR LF, some separate words by
// tabs. Every command in any of these forms must be carried out exactly like its plain form.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace {

// The engine answers these scripts at once; a form it does not understand leaves it waiting.
constexpr int ANSWER_WAIT_MS = 20000;

struct LineForm {
    const char* name;
    std::function<std::string(const std::string&)> of;
};

std::string replaceBlanks(const std::string& line, const std::string& separator) {
    std::string formed;
    for (char c : line) formed += c == ' ' ? separator : std::string(1, c);
    return formed;
}

const LineForm FORMS[] = {
    {"plain", [](const std::string& line) { return line; }},
    {"CR LF", [](const std::string& line) { return line + "\r"; }},
    {"tabs", [](const std::string& line) { return replaceBlanks(line, "\t"); }},
    {"tabs and blanks", [](const std::string& line) { return replaceBlanks(line, "\t \t"); }},
    {"tabs and CR LF", [](const std::string& line) { return replaceBlanks(line, "\t") + "\r"; }},
};

// A line of the script and the reply line that ends its answer; lines without an answer of their
// own are followed by a plain "isready".
struct Step {
    std::string line;
    std::string lastReplyPrefix;
};

const Step SCRIPT[] = {
    {"uci", "uciok"},
    {"isready", "readyok"},
    {"setoption name Hash value 2", ""},
    {"setoption name Threads value 1", ""},  // one thread searches alike every time
    {"ucinewgame", ""},
    {"position startpos moves e2e4 e7e5", ""},
    {"go depth 4", "bestmove "},
    {"position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", ""},
    {"perft 2", "info Finished perft: "},
    {"go depth 3", "bestmove "},
    {"setoption name Clear Hash", ""},
    {"position startpos moves e2e4 xyz", ""},
    {"go movetime 50", "bestmove "},
    {"none", ""},
    {"unknown words", ""},
};

// Everything the engine answers to the script sent in one form, and how it ends.
std::vector<std::string> transcriptOf(const LineForm& form) {
    std::vector<std::string> transcript;
    Engine engine;
    for (const Step& step : SCRIPT) {
        engine.send(form.of(step.line));
        const std::string prefix = step.lastReplyPrefix.empty() ? "readyok" : step.lastReplyPrefix;
        if (step.lastReplyPrefix.empty()) engine.send("isready");
        const auto answered = [&](const std::string& line) {
            return startsWith(line, prefix) || startsWith(line, "Unknown command");
        };
        for (const std::string& line : engine.readUntil(answered, ANSWER_WAIT_MS)) {
            // How deep the movetime search gets, and so its move, depends on the machine's speed.
            if (step.line == "go movetime 50") {
                if (isBestMoveLine(line)) transcript.push_back("a bestmove");
                continue;
            }
            transcript.push_back(withoutTimes(line));
        }
    }
    // Searches that end only when told to.
    for (const char* go : {"go infinite", "go ponder wtime 500 btime 500"}) {
        engine.send(form.of(go));
        EXPECT_EQ(countBestMoves(engine.syncWithReady()), 0) << form.name << ": " << go;
        engine.send(form.of(go == std::string("go infinite") ? "stop" : "ponderhit"));
        const std::vector<std::string> answer = engine.readUntil(isBestMoveLine, ANSWER_WAIT_MS);
        transcript.push_back(std::to_string(countBestMoves(answer)) + " bestmove after " + go);
    }
    engine.send(form.of("quit"));
    transcript.push_back("exit status " +
                         std::to_string(engine.waitForExitWithInputOpen(ANSWER_WAIT_MS)));
    EXPECT_EQ(engine.remainingLines(), std::vector<std::string>{}) << form.name;
    return transcript;
}

TEST(LineForms, CarriageReturnsAndTabsAreReadLikeThePlainLine) {
    const std::vector<std::string> plain = transcriptOf(FORMS[0]);
    ASSERT_GT(plain.size(), 20u);
    EXPECT_EQ(plain.back(), "exit status 0");
    for (const LineForm& form : FORMS) {
        EXPECT_EQ(transcriptOf(form), plain) << form.name;
    }
}

}  // namespace
