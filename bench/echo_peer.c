// SPDX-License-Identifier: MIT
/* The peer of velorim's echo: a minimal raw-mode program that writes back
   each byte it reads, one read and one write per key. */
#include <termios.h>
#include <unistd.h>

int main(void) {
    struct termios modes;
    if (tcgetattr(0, &modes) == 0) {
        cfmakeraw(&modes);
        tcsetattr(0, TCSANOW, &modes);
    }
    char byte[256];
    for (;;) {
        const ssize_t n = read(0, byte, sizeof byte);
        if (n <= 0) return 0;
        if (write(1, byte, (size_t)n) != n) return 1;
    }
}
