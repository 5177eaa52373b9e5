// main() of a folder's test program: the first argument names the test class to run,
// the rest go to Qt Test. Kept in its own object so that a test with a main of its own
// never pulls it from the library.
#include "InkvaneTestRegistry.h"

#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    const auto &tests = InkvaneTest::registeredTests();
    const auto found = argc > 1 ? tests.find(argv[1]) : tests.end();
    if (found == tests.end()) {
        std::fprintf(stderr, "usage: %s <test> [Qt Test arguments]\ntests:", argc > 0 ? argv[0] : "tests");
        for (const auto &entry : tests)
            std::fprintf(stderr, " %s", entry.first.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    std::vector<char *> arguments{argv[0]};
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    arguments.push_back(nullptr);
    return found->second(static_cast<int>(arguments.size()) - 1, arguments.data());
}
