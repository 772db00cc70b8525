#include <cstdio>

int main() {
    std::puts("Celforge: the windows are not built yet. Use the command line: build/celforge-cli --help");
    return 0;
}
