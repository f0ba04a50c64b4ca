#include <iostream>
#include <string>
#include <vector>

#include "app/netplay/Netplay.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string error;
    const std::optional<sixdice::NetplayOptions> options = sixdice::ParseNetplayArguments(arguments, error);
    if (!options) {
        std::cerr << "sixdice-netplay: " << error << '\n';
        return 2;
    }
    return sixdice::RunHeadlessNetplay(*options);
}
