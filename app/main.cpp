// The doodlemere executable: the game in a window or headless, and tools for testers.
#include <CLI/CLI.hpp>

int main(int argc, char** argv) {
  CLI::App app{"Doodlemere, a drawing-puzzle game"};
  CLI11_PARSE(app, argc, argv);
  return 0;
}
