// Tumbledew. Until the windowed engine is in place, the program checks the game logic headless
// and says so; it never pretends to have opened a window.
#include <cstdlib>
#include <iostream>
#include <string_view>

#include "app/SelfCheck.h"
#include "engine/core/Log.h"

int main(int argc, char** argv) {
    bool quiet = false;
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--quiet") quiet = true;
    td::Log::SetStderrLevel(quiet ? td::LogLevel::Warning : td::LogLevel::Info);
    std::cout << "Tumbledew: the windowed game is not built yet; running the headless self-check of the game logic.\n";
    bool ok = td::RunModelSelfCheck(3, std::cout);
    std::cout << (ok ? "Self-check passed.\n" : "Self-check FAILED.\n");
    return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
