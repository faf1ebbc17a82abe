// SPDX-License-Identifier: MIT
/* The peer of velorim's start: a minimal program that writes the bytes of
   its first argument (velorim's banner, as velorim sends it) in one write and
   then waits for a key, as velorim does. */
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const size_t length = strlen(argv[1]);
    if (write(1, argv[1], length) != (ssize_t)length) return 1;
    char key;
    return read(0, &key, 1) == 1 ? 0 : 1;
}
