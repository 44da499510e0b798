#include <iostream>

#include "app/CommandLine.h"
#include "app/Runner.h"

int main(int argc, char** argv) {
    swish::RunOptions options;
    if (int code = swish::parseCommandLine(argc, argv, options, std::cout, std::cerr); code >= 0) return code;
    return swish::runGame(options, std::cerr);
}
