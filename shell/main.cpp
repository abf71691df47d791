// Pallix's entry point. The main window arrives with the application frame; until
// then the program only reports that it was built.
#include <cstdio>

int main() {
    std::puts("Pallix is built; its main window is not part of this build yet.");
    return 0;
}
