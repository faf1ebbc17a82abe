// SPDX-License-Identifier: MIT
/* The peer of velorim's start: a minimal program that sets raw mode, as
   velorim does, writes the bytes of its first argument (velorim's first
   frame, as velorim sends it) in one write and then waits for a key. */
#include <string.h>
#include <termios.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    struct termios modes;
    if (tcgetattr(0, &modes) == 0) {
        cfmakeraw(&modes);
        tcsetattr(0, TCSANOW, &modes);
    }
    const size_t length = strlen(argv[1]);
    if (write(1, argv[1], length) != (ssize_t)length) return 1;
    char key;
    return read(0, &key, 1) == 1 ? 0 : 1;
}
