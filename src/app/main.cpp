/*
 * Prints a single status line and returns 0, starting nothing else.
 */
#include <cstdio>

int main() {
  std::puts("contrail: the game is not assembled yet");
  return 0;
}
